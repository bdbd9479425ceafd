#pragma once
// The bootstrap document: where the server list, the patch mirrors, the bundle-patch servers, the
// on-demand content servers and the announcements are, and the product's id and environment. A
// store-review build of the app (one newer than the document's version) reads the document's review
// section first; every item falls back to the formal section and then to the document's top level.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hbr {

/// One section of the document, and the document's top level, which carries the same items. An item
/// the text does not carry is absent; a present empty list or text is present.
struct BootstrapInfo {
    using Texts = std::optional<std::vector<std::string>>;
    using Text = std::optional<std::string>;

    Texts server_list;        ///< URLs of the game's server list.
    Texts patch_url;          ///< Patch mirror bases, tried in order.
    Texts bundle_url;         ///< Bundle-patch server bases; the first is used.
    Texts dlc_url;            ///< On-demand content server bases.
    Texts anno_url;           ///< Announcement URLs.
    Texts campaign_anno_url;  ///< Campaign announcement URLs.
    Texts anno_tag;           ///< Announcement tags.
    Text product_id;
    Text product_env;
};

class Bootstrap : public BootstrapInfo {
public:
    using BootstrapInfo = hbr::BootstrapInfo;

    /// Parses the document and decides whether `version` (the running app's) is a review build.
    /// Throws for an empty or malformed text, and, when the document has a review section and a
    /// version, for a version on either side that does not parse.
    static Bootstrap CreateFromJson(std::string_view json, std::string_view version);

    /// Keeps the app's version and makes the review decision: a review build when the document has a
    /// version and a review section and its version is lower than the app's. Without either the
    /// decision is left as it stands.
    void SetVersion(std::string_view version);

    const Texts& ServerLists() const { return Pick(&BootstrapInfo::server_list); }
    const Texts& PatchUrls() const { return Pick(&BootstrapInfo::patch_url); }
    const Texts& BundleUrls() const { return Pick(&BootstrapInfo::bundle_url); }
    const Texts& DlcUrls() const { return Pick(&BootstrapInfo::dlc_url); }
    const Texts& AnnoUrls() const { return Pick(&BootstrapInfo::anno_url); }
    const Texts& CampaignAnnoUrls() const { return Pick(&BootstrapInfo::campaign_anno_url); }
    const Texts& AnnoTag() const { return Pick(&BootstrapInfo::anno_tag); }
    const Text& ProductId() const { return Pick(&BootstrapInfo::product_id); }
    const Text& ProductEnv() const { return Pick(&BootstrapInfo::product_env); }

    /// The document's own version.
    const Text& BootVersion() const { return version; }
    bool IsReview() const { return isReviewVersion; }

    std::optional<BootstrapInfo> formal;  ///< For the released build.
    std::optional<BootstrapInfo> review;  ///< For a store-review build.
    Text version;

private:
    /// The review section's item in a review build, else the formal section's, else the top level's.
    template <class Item>
    const std::optional<Item>& Pick(std::optional<Item> BootstrapInfo::*item) const {
        if (isReviewVersion && review && ((*review).*item)) return (*review).*item;
        if (formal && ((*formal).*item)) return (*formal).*item;
        return this->*item;
    }

    std::string curVersion;        ///< The app's version, as given to SetVersion.
    bool isReviewVersion = false;  ///< Never read from the document.
};

}  // namespace hbr
