#pragma once
// A web form: fields and files, sent url-encoded or, once it holds a file, as multipart/form-data.

#include <string>
#include <string_view>
#include <vector>

namespace kiln::net {

class Form {
public:
    /// A plain text field. Fields keep their order; a name may repeat.
    void AddField(std::string name, std::string value);
    /// A binary part; the form is sent as multipart/form-data from then on. An empty `fileName` sends no
    /// file name; an empty `mimeType` sends "application/octet-stream".
    void AddBinaryData(std::string name, std::string bytes, std::string fileName = {},
                       std::string mimeType = {});

    /// "application/x-www-form-urlencoded", or "multipart/form-data; boundary=..." with this form's boundary.
    std::string ContentType() const;
    /// The encoded body, for ContentType().
    std::string Data() const;

private:
    struct Part {
        std::string name;
        std::string value;
        std::string fileName;
        std::string mimeType;
        bool binary = false;
    };

    void ChooseBoundary();

    std::vector<Part> parts;
    std::string boundary;  ///< Chosen so that it occurs in no part.
    bool multipart = false;
};

/// `text` as application/x-www-form-urlencoded writes it: letters, digits and "-._*" as they are, a blank
/// as "+", every other byte as %XX.
std::string FormEncode(std::string_view text);

}  // namespace kiln::net
