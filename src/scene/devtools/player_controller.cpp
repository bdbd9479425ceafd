/*
 * Turns a held key into a heading, a clip and a fixed step of movement, frame by frame. The step
 * goes through the CharacterController when there is one and straight to the transform otherwise.
 * The two components meet in curAnim: Play records the clip there, Update compares against it so
 * that a running clip is not restarted, and OnClipEnd reads it to start the same clip again.
 */
#include "scene/devtools/player_controller.h"

#include "kiln/core/sceno.h"
#include "kiln/input/input.h"

namespace hbr {

namespace {

constexpr float step = 0.017f;  ///< A fixed 17 ms, whatever the frame took.

struct Heading {
    kiln::KeyCode key;
    kiln::Vector3 speed;
    kiln::Vector3 facing;  ///< The direction it turns to look along.
};

constexpr Heading headings[] = {
    {kiln::KeyCode::W, {0, 0, -8}, {0, 0, -1}},
    {kiln::KeyCode::S, {0, 0, 8}, {0, 0, 1}},
    {kiln::KeyCode::A, {-8, 0, 0}, {1, 0, 0}},
    {kiln::KeyCode::D, {8, 0, 0}, {-1, 0, 0}},
};

}  // namespace

void PlayerController::Describe(kiln::TypeBuilder<PlayerController>& type) {
    type.Field<&PlayerController::mAnimation>("mAnimation")
        .Field<&PlayerController::mCharacterController>("mCharacterController");
}

void PlayerController::Start() {
    mTransform = kiln::Ref<kiln::Transform>(&transform());
    if (!mAnimation) mAnimation = kiln::Ref<kiln::Animation>(GetComponent<kiln::Animation>());
    if (!mCharacterController)
        mCharacterController =
            kiln::Ref<kiln::CharacterController>(GetComponent<kiln::CharacterController>());
}

void PlayerController::Play(const std::string& clip) {
    if (kiln::Animation* animation = mAnimation.Raw()) animation->Play(clip);
    // Recorded even without an animation, so Update does not call Play again for the same clip on
    // the next frame.
    curAnim = clip;
}

void PlayerController::Update() {
    kiln::Transform& at = transform();
    const Heading* heading = nullptr;
    for (const Heading& candidate : headings)
        if (kiln::Input::GetKey(candidate.key)) {
            heading = &candidate;
            break;
        }
    speed = heading ? heading->speed : kiln::Vector3(0);
    if (heading) at.LookAt(at.position() + heading->facing);
    // Names that are literals, so that a frame that keeps its clip allocates nothing.
    static const std::string run = "_run", idle = "_idle";
    const std::string& clip = heading ? run : idle;
    if (clip != curAnim) Play(clip);
    const kiln::Vector3 offset = speed * step;
    // The controller is given x with its sign turned: A has speed.x -8, so offset.x is -8 * 0.017
    // = -0.136 and the move is +0.136, the way A faces. The constant -0.1 presses the character
    // down.
    if (kiln::CharacterController* controller = mCharacterController.Raw())
        controller->Move({-offset.x, -0.1f, offset.z});
    else
        at.SetPosition(at.position() + at.TransformDirection(offset));
}

void ActEventInterface::Describe(kiln::TypeBuilder<ActEventInterface>& type) {
    type.Field<&ActEventInterface::mController>("mController")
        .Message<&ActEventInterface::OnClipEnd>("OnClipEnd");
}

void ActEventInterface::OnClipEnd() {
    // Going through Play bypasses the comparison in Update, which would leave an unchanged clip
    // alone.
    if (PlayerController* controller = mController.Raw()) controller->Play(controller->curAnim);
}

}  // namespace hbr
