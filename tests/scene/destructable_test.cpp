// Breakable scenery: the intact model swapped for loose pieces that get real explosion impulses in the
// physics world, lie, fade through their shared materials and go with the scenery object.

#include "scene/destruct/destructable.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/render/assets.h"
#include "kiln/render/mesh.h"
#include "kiln/render/renderer.h"
#include "kiln/render/shader.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

using kiln::Vector3;

class DestructableTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        kiln::RegisterRenderTypes();
        kiln::Time::SetFixedFrameTime(kiln::Time::fixedDeltaTime());
        material = kiln::New<kiln::Material>();
    }

    /// A crate at `at`: a box collider, an intact model and a breakable model of pieces, each a small
    /// kinematic box at `pieces[i]` from the crate drawn with the shared material.
    DestructableGroup& Crate(Vector3 at, const std::vector<Vector3>& pieces) {
        crate = new kiln::Sceno("crate");
        crate->SetActive(false);  // as a template is made: every field set before anything wakes
        crate->transform().SetPosition(at);
        crate->AddComponent<kiln::BoxCollider>();
        intact = new kiln::Sceno("intact");
        intact->transform().SetParent(&crate->transform(), false);
        broken = new kiln::Sceno("broken");
        broken->transform().SetParent(&crate->transform(), false);
        broken->AddComponent<DestructableObject>();
        parts.clear();
        for (const Vector3& offset : pieces) {
            auto* piece = new kiln::Sceno("piece");
            piece->transform().SetParent(&broken->transform(), false);
            piece->transform().SetLocalPosition(offset);
            piece->AddComponent<kiln::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
            piece->AddComponent<kiln::Rigidbody>()->SetIsKinematic(true);
            piece->AddComponent<kiln::MeshRenderer>()->SetSharedMaterials({material});
            piece->SetActive(false);
            parts.push_back(piece);
        }
        auto* group = crate->AddComponent<DestructableGroup>();
        group->Complete = kiln::Ref<kiln::Sceno>(intact);
        group->Destructable = kiln::Ref<kiln::Sceno>(broken);
        crate->SetActive(true);
        return *group;
    }

    kiln::Ref<kiln::Material> material;
    kiln::Sceno* crate = nullptr;
    kiln::Sceno* intact = nullptr;
    kiln::Sceno* broken = nullptr;
    std::vector<kiln::Sceno*> parts;
};

TEST_F(DestructableTest, PiecesFlyFromThePointLieFadeAndTheCrateGoes) {
    DestructableGroup& group = Crate({0, 0, 0}, {{0.3f, 0, 0}, {-0.3f, 0, 0}, {0, 0, 3}});
    (void)group;
    // Waking shows the intact model and hides the pieces.
    EXPECT_TRUE(intact->activeSelf());
    EXPECT_FALSE(broken->activeSelf());
    ASSERT_EQ(DestructableGroup::allObjs().size(), 1u);
    auto* other = new kiln::Sceno("barrel");
    other->AddComponent<kiln::MeshRenderer>()->SetSharedMaterials({material});  // shares the material

    Frames(1);
    DestructableGroup::EnableDestruction(crate->GetInstanceID() + 1000, {0, 0, 0});
    EXPECT_TRUE(intact->activeSelf()) << "an unknown id does nothing";
    DestructableGroup::EnableDestruction(crate->GetInstanceID(), {0, 0, 0});
    EXPECT_FALSE(intact->activeSelf());
    EXPECT_TRUE(broken->activeSelf());
    EXPECT_FALSE(crate->GetComponent<kiln::BoxCollider>()->enabled());
    auto* pieces = broken->GetComponent<DestructableObject>();
    EXPECT_EQ(pieces->state, DestructableObject::State::Destructed);
    EXPECT_EQ(pieces->pieceMtls.size(), 3u);
    for (kiln::Sceno* part : parts) EXPECT_FALSE(part->GetComponent<kiln::Rigidbody>()->isKinematic());

    // A second request while breaking changes nothing.
    DestructableGroup::EnableDestruction(crate->GetInstanceID(), {5, 0, 0});
    EXPECT_EQ(pieces->curTime, 0);

    Frames(25);
    // The two near pieces fly apart along x; the far one (3 units out, radius 0.5) gets no push but falls.
    EXPECT_GT(parts[0]->transform().position().x, 0.35f);
    EXPECT_LT(parts[1]->transform().position().x, -0.35f);
    EXPECT_NEAR(parts[2]->transform().position().x, 0, 1e-4f);
    EXPECT_NEAR(parts[2]->transform().position().z, 3, 1e-4f);
    EXPECT_LT(parts[2]->transform().position().y, -0.01f);

    // Defaults: 2 s lying, 2 s fading, gone about 4 s after the request.
    const kiln::Ref<kiln::Sceno> gone(crate);
    const kiln::Ref<DestructableObject> fading(pieces);
    float elapsed = 25 * kiln::Time::deltaTime();
    bool sawFade = false;
    while (gone && elapsed < 6) {
        Frames(1);
        elapsed += kiln::Time::deltaTime();
        const float alpha = material->GetFloat("_alpha");
        if (fading && fading->state == DestructableObject::State::Fading && alpha > 0.3f && alpha < 0.7f)
            sawFade = true;
    }
    EXPECT_FALSE(gone);
    EXPECT_NEAR(elapsed, 4, 0.15f);
    EXPECT_TRUE(sawFade);
    EXPECT_EQ(material->GetFloat("_alpha"), 0) << "the barrel sharing the material faded too";
    EXPECT_TRUE(DestructableGroup::allObjs().empty());
}

TEST_F(DestructableTest, ZeroTimesBreakAndGoAtOnceWithoutNaN) {
    Crate({0, 0, 0}, {{0.2f, 0, 0}});
    auto* pieces = broken->GetComponent<DestructableObject>();
    pieces->destructTime = 0;
    pieces->fadingTime = 0;
    const kiln::Ref<kiln::Sceno> gone(crate);
    Frames(1);
    DestructableGroup::EnableDestruction(crate->GetInstanceID(), {0.2f, 0, 0});  // on a piece itself
    Frames(4);
    EXPECT_FALSE(gone);
    EXPECT_FALSE(std::isnan(material->GetFloat("_alpha")));
    EXPECT_EQ(material->GetFloat("_alpha"), 0);
}

}  // namespace
}  // namespace hbr::test
