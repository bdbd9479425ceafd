// The object mover moving many objects by handle, with destroyed objects and shadows among them, and
// the edge cases of its steps.

#include "scene/misc/obj_move_mgr.h"

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "log_capture.h"
#include "scene_fixture.h"

namespace hbr::test {
namespace {

using kiln::Vector3;

class ObjMoveMgrTest : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        ObjMoveMgr::Init();
        mover = ObjMoveMgr::Inst();
    }
    static kiln::Transform& Thing(Vector3 at = Vector3(0)) {
        auto* object = new kiln::Sceno("thing");
        object->transform().SetPosition(at);
        return object->transform();
    }
    ObjMoveMgr* mover = nullptr;
};

TEST_F(ObjMoveMgrTest, ManyObjectsGlideAtASteadyPaceAndLandOnTheirTargetsPastADestroyedOne) {
    std::vector<kiln::Transform*> things;
    std::vector<std::int32_t> handles;
    for (int i = 0; i < 200; ++i) {
        things.push_back(&Thing({static_cast<float>(i), 0, 0}));
        handles.push_back(mover->AddObj(*things.back()));
        mover->SetMove(handles.back(), static_cast<float>(i), 0, 10, 1);
    }
    kiln::Transform& shadow = Thing();
    mover->SetShadow(handles[5], &shadow);
    kiln::Transform& doomedShadow = Thing();
    mover->SetShadow(handles[6], &doomedShadow);
    kiln::DestroyImmediate(&things[100]->sceno());
    kiln::DestroyImmediate(&doomedShadow.sceno());
    for (int step = 1; step <= 5; ++step) mover->Update(0.1f);
    EXPECT_NEAR(things[0]->position().z, 5, 1e-4f) << "halfway in half the time";
    for (int step = 0; step < 5; ++step) mover->Update(0.1f);
    for (int i = 0; i < 200; ++i) {
        if (i == 100) continue;
        EXPECT_EQ(things[static_cast<std::size_t>(i)]->position(), Vector3(static_cast<float>(i), 0, 10))
            << i;
    }
    EXPECT_EQ(shadow.position(), Vector3(5, 0, 10) + ObjMoveMgr::ShadowOffset);
    EXPECT_TRUE(mover->Find(handles[100])->remove) << "a destroyed object counts as finished";
    EXPECT_FALSE(mover->Find(handles[0])->remove) << "landed this step";
    mover->Update(0.1f);
    EXPECT_TRUE(mover->Find(handles[0])->remove) << "and found nothing left to do the next";
    // The sweep after two seconds takes finished records off the list.
    EXPECT_EQ(mover->MoveListSize(), 200u);
    for (int step = 0; step < 10; ++step) mover->Update(0.1f);
    EXPECT_EQ(mover->MoveListSize(), 0u);
}

TEST_F(ObjMoveMgrTest, ShortMovesTurnsAndStopsFollowTheirRules) {
    kiln::Transform& t = Thing();
    const std::int32_t h = mover->AddObj(t);
    // 0.01 s or less: no move at all, done at the next step.
    mover->SetMove(h, 5, 0, 0, 0.01f);
    mover->Update(0.1f);
    EXPECT_EQ(t.position(), Vector3(0));
    EXPECT_TRUE(mover->Find(h)->remove);
    // Below 0.02 s left the move lands exactly, though the share would fall short.
    mover->SetMove(h, 3, 0, 0, 0.115f);
    mover->Update(0.1f);
    EXPECT_EQ(t.position(), Vector3(3, 0, 0));
    // A turn to the opposite side whose halfway vector is nearly nothing keeps the facing this step.
    mover->SetForward(h, 0, 0, -1, 0.2f);
    mover->Update(0.1f);
    EXPECT_NEAR(t.forward().z, 1, 1e-5f);
    mover->SetForward(h, 1, 0, 0, 1);
    mover->Update(0.5f);
    EXPECT_GT(t.forward().x, 0.5f);
    // Stop puts the object and its shadow on the targets at once.
    kiln::Transform& shadow = Thing();
    mover->SetShadow(h, &shadow);
    mover->SetMove(h, 0, 0, 8, 4);
    mover->Update(0.1f);
    mover->Stop(h);
    EXPECT_EQ(t.position(), Vector3(0, 0, 8));
    EXPECT_NEAR(t.forward().x, 1, 1e-5f);
    EXPECT_EQ(shadow.position(), Vector3(0, 0.1f, 8.1f));
    mover->SetShadow(h, nullptr);
    mover->SetMove(h, 0, 0, 0, 0.5f);
    for (int i = 0; i < 6; ++i) mover->Update(0.1f);
    EXPECT_EQ(shadow.position(), Vector3(0, 0.1f, 8.1f)) << "without a shadow none follows";
    EXPECT_EQ(t.position(), Vector3(0));
}

TEST_F(ObjMoveMgrTest, HandlesAreNeverReusedAndUnknownOnesChangeNothing) {
    LogCapture log;
    kiln::Transform& t = Thing();
    const std::int32_t first = mover->AddObj(t);
    EXPECT_EQ(first, 1);
    mover->DelObj(first);
    const std::int32_t second = mover->AddObj(t);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(mover->FreeListSize(), 0u) << "the freed record was reused";
    for (const std::int32_t unknown : {first, 99}) {
        mover->SetMove(unknown, 1, 1, 1, 1);
        mover->SetForward(unknown, 1, 0, 0, 1);
        mover->SetShadow(unknown, &t);
        mover->Stop(unknown);
    }
    mover->Update(0.1f);
    EXPECT_EQ(t.position(), Vector3(0));
    mover->DelObj(99);
    EXPECT_EQ(log.Count("DelObj Failed "), 1);

    // Deleted and at once added again while listed, then moved: listed once, normal speed.
    mover->SetMove(second, 0, 0, 10, 1);
    mover->Update(0.1f);
    mover->DelObj(second);
    const std::int32_t third = mover->AddObj(t);
    mover->SetMove(third, t.position().x, 0, t.position().z + 10, 1);
    const float start = t.position().z;
    mover->Update(0.5f);
    EXPECT_NEAR(t.position().z - start, 5, 1e-4f);
}

}  // namespace
}  // namespace hbr::test
