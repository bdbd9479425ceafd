// A keyboard key pressing a UI button and its pointer forwarders.

#include "input/key_button.h"

#include <optional>
#include <string>
#include <vector>

#include "input_scene.h"
#include "kiln/core/log_stream.h"
#include "kiln/ui/controls/button.h"
#include "ui/pointer/pointer_handles.h"

namespace {

using hbr::test::InputScene;
using Heard = std::vector<std::string>;

// Each listener appends a word to one shared list, so a test checks both which events fired and
// their order.
class KeyButtonTest : public test::CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        scene.emplace();
        button = InputScene::MakeElement("Jump", scene->canvas->transform(), {200, 200}, {100, 100});
        // Kept inactive until AddKey, so forwarders and the key are in place before the object is
        // first active.
        button->SetActive(false);
        button->AddComponent<kiln::ui::Button>()->onClick.AddListener([this] { heard.push_back("click"); });
    }
    hbr::KeyButton* AddKey(const std::string& key) {
        auto* keys = button->AddComponent<hbr::KeyButton>();
        keys->key = key;
        button->SetActive(true);
        return keys;
    }
    std::optional<InputScene> scene;
    kiln::Sceno* button = nullptr;
    Heard heard;
};

TEST_F(KeyButtonTest, AReleasedKeyClicksTheButtonAndDrivesItsForwarders) {
    button->AddComponent<hbr::PointerDownHandle>()->onPointerDown.AddListener(
        [this] { heard.push_back("down"); });
    button->AddComponent<hbr::PointerUpHandle>()->onPointerUp.AddListener([this] { heard.push_back("up"); });
    AddKey("space");
    // The press on frame 2 gives only "down"; the click waits for the release on frame 4 and comes
    // before "up".
    InputScene::Play("2 key down Space\n", 3);
    EXPECT_EQ(heard, Heard{"down"});
    InputScene::Play("4 key up Space\n", 5);
    EXPECT_EQ(heard, (Heard{"down", "click", "up"}));
    // Other keys do nothing.
    InputScene::Play("6 key down A\n7 key up A\n", 8);
    // The list is never cleared, so a size still at 3 means A added nothing.
    EXPECT_EQ(heard.size(), 3u);
}

TEST_F(KeyButtonTest, WithoutForwardersOnlyTheClickComesAndAnUnknownKeyIsAnError) {
    AddKey("f1");
    // Press and release fall in the same frame, 2, and must still give exactly one click.
    InputScene::Play("2 key down F1\n2 key up F1\n", 3);
    EXPECT_EQ(heard, Heard{"click"});

    std::vector<std::string> errors;
    const int key =
        kiln::debug::Subscribe([&](std::string_view message, std::string_view, kiln::LogType type) {
            if (type == kiln::LogType::Exception) errors.emplace_back(message);
        });
    auto* other = InputScene::MakeElement("Other", scene->canvas->transform(), {600, 200}, {100, 100});
    // This element is already active, so the key is set after the component is added; the error is
    // expected once over the frames up to 5.
    other->AddComponent<hbr::KeyButton>()->key = "no such key";
    InputScene::Play("", 5);
    // Unsubscribed before the assertions: a failing ASSERT_EQ returns at once, and the listener
    // would keep a reference to the destroyed errors vector.
    kiln::debug::Unsubscribe(key);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("no such key"), std::string::npos);
}

}  // namespace
