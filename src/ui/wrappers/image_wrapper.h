#pragma once
// The image elements of the widget library: the image, and an untextured one.

#include <cstdint>
#include <string>

#include "kiln/core/type.h"
#include "kiln/ui/image.h"

namespace hbr::ui {

/// The image element of the widget library.
class ImageWrapper : public kiln::ui::Image {
public:
    static void Describe(kiln::TypeBuilder<ImageWrapper>& type);

    /// Prepares the element's mesh; the plain image needs nothing.
    virtual void Initialize() {}

    /// Shows the picture at the URL or local path once it has loaded (ImageLoader). Throws, changing
    /// nothing, when no stage manager runs the loads.
    void LoadImage(const std::string& imgUrl);
    /// The same through ImageLoader2, booked under `catetory`, so that releasing the category blanks it.
    void LoadImage2(const std::string& imgUrl, const std::string& catetory);

    /// The image object's own active state.
    bool Visible() const;
    void SetVisible(bool value);
    /// The size in pixels of the texture of the current sprite; 0 without one.
    float TexWidth() const;
    float TexHeight() const;
};

/// An untextured image: one quad in its colour while NeedColor is on, else nothing at all (it still
/// takes pointer hits).
class ImageNoTex : public ImageWrapper {
public:
    static void Describe(kiln::TypeBuilder<ImageNoTex>& type);

    /// The mesh comes from this type's own population; the engine layer has no other way to make it.
    void Initialize() override {}
    bool NeedColor() const { return _needColor; }
    void SetNeedColor(bool value);

protected:
    void OnPopulateMesh(kiln::ui::VertexHelper& helper) override;

private:
    bool _needColor = false;
};

}  // namespace hbr::ui
