// The dynamic mesh combiner and its proxy over real scenery drawn off screen: the picture must stay the
// same while the draw calls fall, at most one combined mesh a frame, and blocks must come and go with
// the pivot without ever being combined twice.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "allocation_counter.h"
#include "kiln/render/lightmap.h"
#include "kiln/render/static_batching.h"
#include "scene/camera/camera_follow.h"
#include "scene/combine/dym_mesh_combiner.h"
#include "scene/combine/static_banch_proxy.h"
#include "scene/misc/scene_quality_ctrl.h"
#include "scenery_fixture.h"
#include "services/global/hbr_global.h"

namespace test {
namespace {

using hbr::DymMeshCombiner;
using hbr::MeshAreaState;
using kiln::Color;
using kiln::Vector3;

class CombinerTest : public SceneryTest {
protected:
    void SetUp() override {
        SceneryTest::SetUp();
        target = kiln::New<kiln::RenderTexture>(160, 160, 24);
        // Straight down on the ground, 24 units across.
        camera = MakeCamera({0, 0, 0, 1});
        camera->transform().SetPosition({0, 20, 0});
        camera->transform().SetRotation(kiln::math::Euler({90, 0, 0}));
        camera->orthographic = true;
        camera->orthographicSize = 12;
        camera->targetTexture = target;
        pivot = new kiln::Sceno("Pivot");
        scenery = new kiln::Sceno("Scenery");
    }

    /// A ground tile lying flat at (x, z), one unit across, under `parent`.
    kiln::MeshRenderer* Tile(float x, float z, kiln::Material* material, kiln::Sceno* parent = nullptr) {
        kiln::MeshRenderer* tile = Quad({x, 0, z}, material, parent ? parent : scenery, "Tile");
        tile->transform().SetRotation(kiln::math::Euler({90, 0, 0}));
        return tile;
    }

    /// A combiner on its own object over `scenery`, with blocks of 4 units, following the pivot.
    DymMeshCombiner* Combiner(bool hide = false) {
        auto* combiner = (new kiln::Sceno("Map"))->AddComponent<DymMeshCombiner>();
        combiner->blockSize = 4;
        combiner->hideOutOfView = hide;
        combiner->followPlayer = &pivot->transform();
        combiner->rootList = {&scenery->transform()};
        return combiner;
    }

    std::vector<Color> Picture() {
        kiln::Graphics::DrawCameras();
        return kiln::Graphics::ReadBack(target.Raw())->GetPixels();
    }
    int DrawCalls() {
        kiln::Graphics::DrawCameras();
        return kiln::Graphics::drawCalls();
    }
    /// The combined meshes alive, by the names of their holders.
    static int Holders() {
        int count = 0;
        for (const kiln::Sceno* root : kiln::Scenes::AllRoots())
            for (const kiln::Transform* at : root->GetComponentsInChildren<kiln::Transform>())
                count += at->Owner()->Name().starts_with("My mesh ") && at->Owner()->activeInHierarchy();
        return count;
    }
    /// Frames until the combiner has nothing pending and every area in view is built; at most one
    /// combined mesh may appear each frame.
    void Settle(DymMeshCombiner& combiner, int limit = 400) {
        for (int frame = 0; frame < limit; ++frame) {
            const int before = Holders();
            Frames(1);
            ASSERT_LE(Holders() - before, 1) << "two combined meshes in one frame";
            bool done = combiner.mLoadingCount == 0;
            for (const auto& [key, area] : combiner.mMeshs)
                done = done && area->mState == MeshAreaState::LOADED;
            if (done && frame > 0) return;
        }
        FAIL() << "the combiner never settled";
    }

    kiln::Camera* camera = nullptr;
    kiln::Ref<kiln::RenderTexture> target;
    kiln::Sceno* pivot = nullptr;
    kiln::Sceno* scenery = nullptr;
};

void ExpectSamePicture(const std::vector<Color>& before, const std::vector<Color>& after) {
    ASSERT_EQ(before.size(), after.size());
    int differing = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Color a = before[i], b = after[i];
        differing +=
            std::abs(a.r - b.r) > 0.02f || std::abs(a.g - b.g) > 0.02f || std::abs(a.b - b.b) > 0.02f;
    }
    EXPECT_EQ(differing, 0) << "pixels of " << before.size();
}

TEST_F(CombinerTest, CombinedScenerySharesItsLightMapsAndLooksAsItDidInFewerDrawCalls) {
    // Four materials and two light maps over the 3 by 3 blocks, the tiles turned and sized in turn,
    // and a row of tiles beyond them.
    kiln::Ref<kiln::Texture2D> map = Plain({1, 1, 1, 1}, 2, 2);
    map->SetPixel(0, 0, {1, 0.5f, 0.5f, 1});
    map->SetPixel(1, 1, {0.5f, 0.5f, 1, 1});
    map->Apply();
    kiln::LightmapSettings::SetLightmaps({{map}, {Plain({0.5f, 1, 0.5f, 1})}});
    const kiln::Ref<kiln::Material> paints[] = {Paint({1, 1, 1, 1}), Paint({1, 1, 0, 1}),
                                                Paint({0, 1, 1, 1}, "Kiln/Lit"), Paint({1, 0.5f, 0, 1})};
    kiln::RenderSettings::SetAmbientLight({0.6f, 0.6f, 0.6f, 1});
    int count = 0;
    const auto place = [&](float x, float z) {
        kiln::MeshRenderer* tile = Tile(x, z, paints[count % 4].Raw());
        tile->lightmapIndex = count / 4 % 2;
        tile->lightmapScaleOffset = {0.5f, 0.5f, 0.5f * (count % 2), 0.5f * (count / 2 % 2)};
        tile->transform().SetLocalScale(Vector3(count % 3 == 0 ? 0.4f : 0.6f));
        tile->transform().Rotate({0, 0, 15.0f * static_cast<float>(count % 6)});
        ++count;
    };
    for (float x = -7.5f; x <= 7.5f; x += 0.75f)
        for (float z = -7.5f; z <= 7.5f; z += 0.75f) place(x, z);
    for (float z = -10; z <= 10; z += 1) place(10.5f, z);
    const std::vector<Color> before = Picture();
    const int callsBefore = DrawCalls();
    EXPECT_EQ(callsBefore, count);

    DymMeshCombiner* combiner = Combiner();
    Settle(*combiner);
    EXPECT_EQ(combiner->mMeshs.size(), 9u);
    ExpectSamePicture(before, Picture());
    const int callsAfter = DrawCalls();
    EXPECT_LT(callsAfter * 4, callsBefore) << callsAfter << " draw calls after";
    EXPECT_TRUE(errors.empty()) << errors.front();

    // The tiles beyond the 3 by 3 blocks (past 8 units) are drawn as they are; the others are off.
    int off = 0;
    for (const kiln::MeshRenderer* tile : scenery->GetComponentsInChildren<kiln::MeshRenderer>()) {
        const Vector3 at = tile->transform().position();
        const bool near = std::abs(at.x) < 8 && std::abs(at.z) < 8;
        if (!near) {
            EXPECT_TRUE(tile->enabled()) << at.x << " " << at.z;
        }
        off += !tile->enabled();
    }
    EXPECT_GT(off, count / 3);

    // Destroying the combiner releases its built blocks without showing their sources.
    kiln::Destroy(combiner, 0);
    Frames(1);
    EXPECT_EQ(Holders(), 0);
}

TEST_F(CombinerTest, BlocksComeAndGoWithThePivotAndShowTheirSourcesAgainUnlessHidden) {
    const kiln::Ref<kiln::Material> grey = Paint({0.5f, 0.5f, 0.5f, 1}), red = Paint({1, 0, 0, 1});
    // Two tiles of one material in every block from -5 to 5 along x, and a tile of a material of its
    // own in block 0, which no block combines.
    std::vector<kiln::MeshRenderer*> tiles;
    for (int block = -5; block <= 5; ++block) {
        const float x = block * 4.0f + (block < 0 ? -2.0f : block > 0 ? 2.0f : 0.0f);
        tiles.push_back(Tile(x - 0.6f, 1, grey.Raw()));
        tiles.push_back(Tile(x + 0.6f, 1, grey.Raw()));
    }
    kiln::MeshRenderer* single = Tile(1, -1, red.Raw());
    for (const bool hide : {false, true}) {
        SCOPED_TRACE(hide ? "hiding" : "showing");
        for (kiln::MeshRenderer* tile : tiles) tile->SetEnabled(true);
        pivot->transform().SetPosition({0, 0, 0});
        DymMeshCombiner* combiner = Combiner(hide);
        Frames(1);
        // Hidden until combined: the sources far off stay dark.
        EXPECT_EQ(tiles.front()->enabled(), !hide);
        EXPECT_TRUE(single->enabled()) << "a block's only tile of its material stays as it is";
        Settle(*combiner);
        EXPECT_EQ(combiner->mMeshs.size(), 3u) << "blocks -1, 0 and 1";
        EXPECT_EQ(Holders(), 3);

        // Far along x: the old blocks go, their tiles show again unless hidden, the holders are pooled.
        pivot->transform().SetPosition({17, 0, 0});  // Block 4.
        Frames(1);
        for (int block = -1; block <= 1; ++block)
            EXPECT_EQ(tiles[static_cast<std::size_t>(2 * (block + 5))]->enabled(), !hide) << block;
        // The routine takes one pooled holder back at once for block 3.
        EXPECT_EQ(combiner->mTempAreaPool.tempAreaCount, hide ? 0 : 2);
        Settle(*combiner);
        EXPECT_EQ(combiner->mMeshs.size(), 3u) << "blocks 3, 4 and 5";
        for (const auto& [key, area] : combiner->mMeshs) EXPECT_EQ(area->mState, MeshAreaState::LOADED);
        EXPECT_EQ(Holders(), 3);
        kiln::DestroyImmediate(combiner->Owner());
        for (kiln::Sceno* root : kiln::Scenes::AllRoots())
            if (root->Name().starts_with("Dym Root _") || root->Name() == "Dym Area Obj")
                kiln::DestroyImmediate(root);
    }
}

TEST_F(CombinerTest, APivotRacingAcrossBlocksNeverCombinesABlockTwiceNorLosesOne) {
    const kiln::Ref<kiln::Material> grey = Paint({0.5f, 0.5f, 0.5f, 1});
    // Two tiles in every block of a 9 by 9 field of blocks around the origin.
    for (int bx = -4; bx <= 4; ++bx)
        for (int bz = -4; bz <= 4; ++bz) {
            const float x = bx * 4.0f + (bx < 0 ? -2.0f : bx > 0 ? 2.0f : 0.0f);
            const float z = bz * 4.0f + (bz < 0 ? -2.0f : bz > 0 ? 2.0f : 0.0f);
            Tile(x - 0.6f, z, grey.Raw());
            Tile(x + 0.6f, z, grey.Raw());
        }
    DymMeshCombiner* combiner = Combiner();
    // Each frame a new neighbourhood of 9 blocks: the ring of 10 overflows at once, and blocks that
    // were pending leave view before they are built.
    const Vector3 path[] = {{0, 0, 0},    {12, 0, 0}, {12, 0, 12}, {0, 0, 12},
                            {-12, 0, 12}, {0, 0, 0},  {12, 0, 0}};
    for (const Vector3& at : path) {
        pivot->transform().SetPosition(at);
        Frames(1);
        EXPECT_LE(combiner->mLoadingCount, DymMeshCombiner::MAX_LOADING_COUNT);
    }
    // Back at the start: whatever was pending, pending and released or left out settles into the 9
    // blocks around the pivot, each built once.
    pivot->transform().SetPosition({0, 0, 0});
    Settle(*combiner);
    Frames(3);
    Settle(*combiner);
    EXPECT_EQ(combiner->mMeshs.size(), 9u);
    EXPECT_EQ(Holders(), 9);
    int areas = 0;
    for (const kiln::Transform* block : combiner->_root->transform().Children())
        areas += block->Owner()->activeSelf();
    EXPECT_EQ(areas, 9);
}

TEST_F(CombinerTest, ASettledCombinerAndWavingGrassAllocateNothingInAFrame) {
#ifdef __SANITIZE_ADDRESS__
    GTEST_SKIP() << "allocations are counted without AddressSanitizer";
#endif
    const kiln::Ref<kiln::Material> grey = Paint({0.5f, 0.5f, 0.5f, 1});
    for (int i = 0; i < 40; ++i)
        Tile(static_cast<float>(i % 10) - 5, static_cast<float>(i / 10) - 2, grey.Raw());
    DymMeshCombiner* combiner = Combiner();
    auto* follow = (new kiln::Sceno("Follow"))->AddComponent<hbr::CameraFollow>();
    follow->cameraPivot = &pivot->transform();
    auto* grass = (new kiln::Sceno("Ground"))->AddComponent<hbr::Misc::MeshTerrainCtrl>();
    grass->HasGrass = true;
    Settle(*combiner);
    long allocations = 0;
    {
        hbr::test::AllocationCounter counter;
        for (int i = 0; i < 10; ++i) {
            pivot->transform().SetPosition({0.1f * static_cast<float>(i), 0, 0});  // Within its block.
            Frames(1);
        }
        allocations = counter.Count();
    }
    EXPECT_EQ(allocations, 0);
}

TEST_F(CombinerTest, AMeshAboveTheVertexLimitStaysInPlaceAndShows) {
    // A strip of 70,000 vertices (and one of 50,000, above two thirds of the limit) beside small tiles.
    const auto strip = [](int vertices) {
        kiln::Ref<kiln::Mesh> mesh = kiln::New<kiln::Mesh>();
        std::vector<Vector3> positions(static_cast<std::size_t>(vertices));
        for (int i = 0; i < vertices; ++i)
            positions[static_cast<std::size_t>(i)] = {static_cast<float>(i % 2),
                                                      static_cast<float>(i / 2) * 1e-5f, 0};
        mesh->SetVertices(std::move(positions));
        mesh->SetTriangles({0, 1, 2});
        mesh->RecalculateBounds();
        return mesh;
    };
    const kiln::Ref<kiln::Mesh> huge = strip(70'000), large = strip(50'000);
    const kiln::Ref<kiln::Material> grey = Paint({0.5f, 0.5f, 0.5f, 1});
    for (const auto mode :
         {DymMeshCombiner::RunningType::NORMAL, DymMeshCombiner::RunningType::SMALL_MAX_SIZE}) {
        const bool small = mode == DymMeshCombiner::RunningType::SMALL_MAX_SIZE;
        SCOPED_TRACE(small ? "small" : "normal");
        auto* root = new kiln::Sceno("Field");
        kiln::MeshRenderer* hugeTile = Tile(-1, 0, grey.Raw(), root);
        hugeTile->sceno().GetComponent<kiln::MeshFilter>()->SetSharedMesh(huge.Get());
        kiln::MeshRenderer* largeTile = Tile(0, 0, grey.Raw(), root);
        largeTile->sceno().GetComponent<kiln::MeshFilter>()->SetSharedMesh(large.Get());
        kiln::MeshRenderer* a = Tile(1, 0, grey.Raw(), root);
        kiln::MeshRenderer* b = Tile(2, 0, grey.Raw(), root);
        DymMeshCombiner* combiner = Combiner(true);
        combiner->rootList = {&root->transform()};
        combiner->mRunningType = mode;
        Settle(*combiner);
        EXPECT_TRUE(hugeTile->enabled());
        EXPECT_EQ(largeTile->enabled(), small);
        EXPECT_FALSE(a->enabled());
        EXPECT_FALSE(b->enabled());
        const auto& meshs = combiner->mMeshs.begin()->second->meshs;
        ASSERT_EQ(meshs.size(), 1u);
        // Combining keeps only the vertices that triangles use: three of the large strip.
        EXPECT_EQ(meshs.back().mesh->vertexCount(), small ? 8 : 11);
        EXPECT_EQ(meshs.back().mesh->Name(), "Dym Combined Area (0,0)");
        kiln::DestroyImmediate(combiner->Owner());
        kiln::DestroyImmediate(root);
    }
}

TEST_F(CombinerTest, TheProxyBatchesItsGroupsAndLeavesSmallSceneryUnderTheRootsToACombiner) {
    const kiln::Ref<kiln::Material> grey = Paint({0.5f, 0.5f, 0.5f, 1});
    auto* town = new kiln::Sceno("Town");
    kiln::MeshRenderer* hut = Tile(0, 0, grey.Raw(), town);
    kiln::MeshRenderer* shed = Tile(1, 0, grey.Raw(), town);
    kiln::MeshRenderer* hall = Tile(3, 0, grey.Raw(), town);
    hall->transform().SetLocalScale({20, 20, 1});  // Larger than 18 units.
    kiln::MeshRenderer* door = Tile(3, 1, grey.Raw(), &hall->sceno());
    kiln::MeshRenderer* bell = Tile(3, 2, grey.Raw(), &hall->sceno());
    kiln::MeshRenderer* far = Tile(-3, 0, grey.Raw());  // Outside the roots.
    kiln::MeshRenderer* gone = Tile(-2, 0, grey.Raw());
    gone->Owner()->SetActive(false);
    const auto proxyWith = [&](std::vector<kiln::Sceno*> group) {
        auto* proxy = (new kiln::Sceno("Batches"))->AddComponent<hbr::StaticBanchProxy>();
        proxy->objs.resize(1);
        for (kiln::Sceno* object : group) proxy->objs[0].obj.emplace_back(object);
        return proxy;
    };
    EXPECT_FALSE(hbr::StaticBanchProxy::CheckDymMeshCombinerSize(town->transform())) << "no mesh";
    EXPECT_TRUE(hbr::StaticBanchProxy::CheckDymMeshCombinerSize(hut->transform()));

    // Switched on, with one root found and one missing.
    hbr::GlobalState& global = hbr::HbrGlobal::State();
    global.useDymMeshCombiner = true;
    global.DymHideOutOfView = true;
    global.DymRootName = {"Nowhere", "Town"};
    auto* pivotFollow = (new kiln::Sceno("Follow"))->AddComponent<hbr::CameraFollow>();
    pivotFollow->cameraPivot = &pivot->transform();
    hbr::StaticBanchProxy* proxy = proxyWith({hut->Owner(), hall->Owner(), far->Owner(), gone->Owner()});
    Frames(1);
    EXPECT_FALSE(proxy->enabled());
    EXPECT_TRUE(proxy->objs.empty());
    EXPECT_FALSE(hut->isPartOfStaticBatch());
    EXPECT_TRUE(hall->isPartOfStaticBatch());
    EXPECT_TRUE(far->isPartOfStaticBatch());
    EXPECT_FALSE(gone->isPartOfStaticBatch());
    EXPECT_NE(kiln::Sceno::Find("combined_0"), nullptr);
    auto* combiner = proxy->sceno().GetComponent<DymMeshCombiner>();
    ASSERT_NE(combiner, nullptr);
    EXPECT_TRUE(combiner->hideOutOfView);
    EXPECT_TRUE(combiner->bAutoBindToCharactorControl);
    Settle(*combiner);
    // The hall went to static batching and stays as it is; its children and the town's small objects
    // are combined around the follow camera's pivot.
    EXPECT_TRUE(hall->enabled());
    for (const kiln::MeshRenderer* combined : {hut, shed, door, bell}) EXPECT_FALSE(combined->enabled());
    EXPECT_EQ(Holders(), 1);
    EXPECT_NE(kiln::Sceno::Find("Dym Root _Batches"), nullptr);

    // Switched off, or with no root found: batching only.
    for (const bool on : {false, true}) {
        global.useDymMeshCombiner = on;
        global.DymRootName = {"Nowhere"};
        kiln::MeshRenderer* rock = Tile(5, 5, grey.Raw(), town);
        hbr::StaticBanchProxy* other = proxyWith({rock->Owner()});
        Frames(1);
        EXPECT_TRUE(rock->isPartOfStaticBatch());
        EXPECT_EQ(other->sceno().GetComponent<DymMeshCombiner>(), nullptr);
    }
}

}  // namespace
}  // namespace test
