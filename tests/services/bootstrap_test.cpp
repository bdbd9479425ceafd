/*
 * Checks how a bootstrap document and the app's version become a record. The two versions first
 * decide whether the app is a review build; that choice then sets the order in which the sections
 * are searched for each item. Items come back as optionals, so an absent item and an empty list
 * stay distinct. Documents of the wrong shape must throw instead of giving a partly filled record.
 */
#include "services/global/bootstrap.h"

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace hbr {
namespace {

using Texts = std::vector<std::string>;

/// A document with a version and a review section whose patch URL differs from the formal one.
std::string WithReviewSection(const std::string& version) {
    // The version is pasted in without escaping, so it must not contain quotes or backslashes.
    return R"({"version": ")" + version + R"(", "formal": {"patch_url": ["formal"]},
               "review": {"patch_url": ["review"]}})";
}

TEST(Bootstrap, AnAppNewerThanTheDocumentIsAReviewBuild) {
    const struct {
        const char* document;
        const char* app;
        bool review;
    } cases[] = {{"1.0.0", "1.0.1", true}, {"1.2", "1.2.0", true},    {"1.10", "1.9", false},
                 {"1.2", "1.2", false},    {"2.0", "1.9.9.9", false}, {"1.2.3.4", "1.2.3.5", true},
                 {" 1 .+2", "1.3", true},  {"1.9", "1.10", true}};
    for (const auto& c : cases) {
        const Bootstrap record = Bootstrap::CreateFromJson(WithReviewSection(c.document), c.app);
        EXPECT_EQ(record.IsReview(), c.review) << c.document << " against " << c.app;
        // The flag alone is not enough: the patch list must also come from the section that the
        // flag implies.
        EXPECT_EQ(record.PatchUrls(), Texts{c.review ? "review" : "formal"}) << c.app;
    }
}

TEST(Bootstrap, AReviewBuildFallsBackItemByItemToTheFormalSectionAndThenTheTopLevel) {
    // Each value's prefix names the place it was written in: r- for review, f- for formal, t- for
    // the top level. A wrong search order therefore shows in the value itself.
    const Bootstrap record = Bootstrap::CreateFromJson(R"({
        "version": "1.0.0",
        "review": {"patch_url": ["r-patch"], "server_list": [], "product_id": "r-id"},
        "formal": {"patch_url": ["f-patch"], "bundle_url": ["f-bundle"], "server_list": ["f-list"],
                   "product_env": "f-env"},
        "patch_url": ["t-patch"], "bundle_url": ["t-bundle"], "dlc_url": ["t-dlc"], "anno_tag": ["t-tag"],
        "product_id": "t-id"})",
                                                       "1.0.1");
    ASSERT_TRUE(record.IsReview());
    EXPECT_EQ(record.PatchUrls(), Texts{"r-patch"});
    EXPECT_EQ(record.ServerLists(), Texts{});  // Present and empty: no fall-back.
    EXPECT_EQ(record.ProductId(), "r-id");
    EXPECT_EQ(record.BundleUrls(), Texts{"f-bundle"});
    EXPECT_EQ(record.ProductEnv(), "f-env");
    EXPECT_EQ(record.DlcUrls(), Texts{"t-dlc"});
    EXPECT_EQ(record.AnnoTag(), Texts{"t-tag"});
    // Absent from all three places gives no value, unlike the empty server list above, which was
    // present.
    EXPECT_EQ(record.AnnoUrls(), std::nullopt);
    EXPECT_EQ(record.CampaignAnnoUrls(), std::nullopt);
    EXPECT_EQ(record.BootVersion(), "1.0.0");
}

TEST(Bootstrap, WithoutAVersionOrAReviewSectionEveryAppIsAReleasedBuild) {
    // The app version 9.9.9 is above every version in these documents, so only the missing piece
    // can keep the build from counting as a review build.
    const char* documents[] = {
        R"({"formal": {"patch_url": ["formal"]}, "review": {"patch_url": ["review"]}})",
        R"({"version": "", "formal": {"patch_url": ["formal"]}, "review": {"patch_url": ["review"]}})",
        R"({"version": "1.0", "formal": {"patch_url": ["formal"]}})",
        // Without a review section the version is not even read.
        R"({"version": "5", "formal": {"patch_url": ["formal"]}})",
    };
    for (const char* document : documents) {
        const Bootstrap record = Bootstrap::CreateFromJson(document, "9.9.9");
        EXPECT_FALSE(record.IsReview()) << document;
        EXPECT_EQ(record.PatchUrls(), Texts{"formal"}) << document;
    }
}

TEST(Bootstrap, WithoutSectionsEveryItemIsTheTopLevelOne) {
    const Bootstrap record = Bootstrap::CreateFromJson(
        R"({"server_list": ["s"], "patch_url": ["p1", "p2"], "bundle_url": ["b"], "dlc_url": [],
            "anno_url": ["a"], "campaign_anno_url": ["c"], "anno_tag": ["t"], "product_id": "id",
            "product_env": "env", "unknown": {"ignored": true}})",
        "1.0");
    EXPECT_EQ(record.ServerLists(), Texts{"s"});
    EXPECT_EQ(record.PatchUrls(), (Texts{"p1", "p2"}));
    EXPECT_EQ(record.BundleUrls(), Texts{"b"});
    EXPECT_EQ(record.DlcUrls(), Texts{});
    EXPECT_EQ(record.AnnoUrls(), Texts{"a"});
    EXPECT_EQ(record.CampaignAnnoUrls(), Texts{"c"});
    EXPECT_EQ(record.AnnoTag(), Texts{"t"});
    EXPECT_EQ(record.ProductId(), "id");
    EXPECT_EQ(record.ProductEnv(), "env");
    EXPECT_EQ(record.BootVersion(), std::nullopt);

    // An explicit null counts as absent and is not a type error.
    const Bootstrap empty = Bootstrap::CreateFromJson(R"({"patch_url": null})", "1.0");
    EXPECT_EQ(empty.PatchUrls(), std::nullopt);
    EXPECT_EQ(empty.ProductId(), std::nullopt);
}

TEST(Bootstrap, ABadDocumentOrVersionIsRejected) {
    // The cases go from text that is no JSON object, through items and sections of the wrong type,
    // to versions that do not parse. "5" is refused here although the same version passes above,
    // where no review section makes it matter.
    const struct {
        const char* document;
        const char* app;
    } cases[] = {
        {"", "1.0"},
        {"{", "1.0"},
        {"[]", "1.0"},
        {R"({"patch_url": "not a list"})", "1.0"},
        {R"({"patch_url": [1]})", "1.0"},
        {R"({"formal": []})", "1.0"},
        {R"({"review": {"product_id": 7}})", "1.0"},
        {R"({"version": 1.5, "review": {}})", "1.0"},
        // With a review section both versions must parse: two to four non-negative 32-bit parts.
        {R"({"version": "5", "review": {}})", "1.0"},
        {R"({"version": "1.2.3.4.5", "review": {}})", "1.0"},
        {R"({"version": "1.-2", "review": {}})", "1.0"},
        {R"({"version": "1.x", "review": {}})", "1.0"},
        {R"({"version": "1.", "review": {}})", "1.0"},
        {R"({"version": "1.99999999999", "review": {}})", "1.0"},
        {R"({"version": "1.0", "review": {}})", "one"},
        {R"({"version": "1.0", "review": {}})", ""},
    };
    // Any exception will do; the tests do not fix its type.
    for (const auto& c : cases)
        EXPECT_ANY_THROW(Bootstrap::CreateFromJson(c.document, c.app)) << c.document << " with " << c.app;
}

TEST(Bootstrap, ADeeplyNestedDocumentIsRejectedWithoutCrashing) {
    // The brackets balance, so the nesting is what makes this hard: a parser that recursed 100000
    // levels without a limit could exhaust the stack. A list is also the wrong type for a section,
    // so rejection is the right answer in any case.
    const std::string deep = R"({"formal": )" + std::string(100000, '[') + std::string(100000, ']') + "}";
    EXPECT_ANY_THROW(Bootstrap::CreateFromJson(deep, "1.0"));
}

}  // namespace
}  // namespace hbr
