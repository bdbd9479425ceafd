// Textures shared by loaded templates and UI assets go with the last of them.

#include "kiln/assets/resources.h"
#include "kiln/core/sceno.h"
#include "kiln/render/texture.h"
#include "res/objects/asset_objects.h"
#include "res/objects/texture_collector.h"
#include "res_fixture.h"

namespace hbr::test {
namespace {

// Checks that shared textures are counted by use: Collect or OnLoaded adds one to a texture's
// entry in a book, Unload takes one off, and at zero both the entry and the texture go.
// TextureCollector and UIAsset each keep a book of their own. The textures are written as files
// and loaded through Resources, and a frame runs after an unload before the texture itself is
// checked.
class TextureBooks : public ResTest {
protected:
    /// A picture of the resources folder, loaded as an asset.
    kiln::Ref<kiln::Texture> Picture(const std::string& key) {
        kiln::Ref<kiln::Texture2D> pixels = kiln::New<kiln::Texture2D>(2, 2);
        Put("resources/" + key + ".png", pixels->EncodeToPNG());
        kiln::DestroyImmediate(pixels);
        return kiln::Resources::Load<kiln::Texture>(key);
    }
};

TEST_F(TextureBooks, ATextureSharedByTwoTemplatesGoesWithTheSecondAndIsCountedAfreshWhenLoadedAgain) {
    kiln::Ref<kiln::Texture> dot = Picture("tex/dot");
    ASSERT_TRUE(dot);
    std::vector<res::TextureCollector*> templates;
    for (const char* name : {"A", "B"}) {
        auto* collector = kiln::New<kiln::Sceno>(name)->AddComponent<res::TextureCollector>();
        // The null stands for an empty slot, which must leave no entry in the book.
        collector->textures = {dot, nullptr};
        collector->Collect();
        templates.push_back(collector);
    }
    EXPECT_EQ(res::TextureCollector::texRefs().at(dot), 2);
    templates[0]->Unload();
    Frames(1);
    EXPECT_TRUE(dot);
    EXPECT_EQ(res::TextureCollector::texRefs().at(dot), 1);
    templates[1]->Unload();
    Frames(1);
    // A Ref does not keep its texture alive: `dot` turns false here although the test still holds
    // it.
    EXPECT_FALSE(dot);
    EXPECT_TRUE(res::TextureCollector::texRefs().empty());

    // Loading the same file again gives a texture whose count starts at 1, with nothing left over
    // from the earlier uses.
    kiln::Ref<kiln::Texture> again = Picture("tex/dot");
    templates[0]->textures = {again};
    templates[0]->Collect();
    EXPECT_EQ(res::TextureCollector::texRefs().at(again), 1);
    templates[0]->Unload();
    templates[0]->Unload();  // Nothing counted any more: skipped.
    EXPECT_TRUE(res::TextureCollector::texRefs().empty());
}

TEST_F(TextureBooks, UiAssetsKeepTheirOwnBookAndTheLastOneTakesTheTextureWithIt) {
    kiln::Ref<kiln::Texture> icons = Picture("tex/icons");
    kiln::Ref<res::UIAsset> first = kiln::New<res::UIAsset>(), second = kiln::New<res::UIAsset>();
    first->Texs = {icons};
    second->Texs = {icons};
    first->OnLoaded();
    second->OnLoaded();
    EXPECT_EQ(res::UIAsset::uiTexRefs().at(icons), 2);
    EXPECT_TRUE(res::TextureCollector::texRefs().empty());
    first->Unload();
    Frames(1);
    EXPECT_TRUE(icons);
    second->Unload();
    Frames(1);
    EXPECT_FALSE(icons);
}

}  // namespace
}  // namespace hbr::test
