// Input fields edited through replayed touches, keys, typed text and input-method compositions: the
// text, the caret and selection, validation, line types, masking, and input that is malformed or huge.

#include "kiln/ui/controls/input_field.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "controls_fixture.h"
#include "kiln/core/transform.h"
#include "kiln/ui/text.h"

namespace test {
namespace {

using kiln::Vector2;
using namespace kiln::ui;

class InputFieldTest : public ControlsTest {
protected:
    void SetUp() override {
        ControlsTest::SetUp();
        PutDefaultFont();
        // A white 60 x 20 field across the screen's middle (x 2 to 62, y 14 to 34), its text inset by 2.
        Image* back = MakeImage(canvas->sceno(), {0, 0}, {60, 20});
        kiln::Sceno* label = MakeRect(back->sceno(), {0, 0}, {-4, 0}, "Text");
        label->rectTransform()->SetAnchorMin({0, 0});
        label->rectTransform()->SetAnchorMax({1, 1});
        text = label->AddComponent<Text>();
        text->SetFontSize(12);
        text->SetColor({0, 0, 0, 1});
        text->SetAlignment(kiln::TextAnchor::MiddleLeft);
        kiln::Sceno* hint = MakeRect(back->sceno(), {0, 0}, {60, 20}, "Placeholder");
        placeholder = hint->AddComponent<Text>();
        placeholder->SetText("Name...");
        field = back->sceno().AddComponent<InputField>();
        field->SetTextComponent(text);
        field->SetPlaceholder(placeholder);
        field->onValueChanged.AddListener([this](const std::string& now) { values.push_back(now); });
        field->onEndEdit.AddListener([this](const std::string& now) { ended.push_back(now); });
        field->onSubmit.AddListener([this](const std::string& now) { submitted.push_back(now); });
    }

    /// Focuses the field by a tap at frame `frame`; it is focused from the end of that frame.
    void TapIn(long long frame) {
        Replay(std::to_string(frame) + " touch down 0 32 24\n" + std::to_string(frame + 1) +
               " touch up 0 32 24\n");
        RunTo(frame);
        ASSERT_TRUE(field->isFocused());
    }
    /// The caret's mesh as drawn now.
    const VertexHelper& CaretMesh() {
        kiln::Graphics::DrawCameras();
        InputCaret* caret = nullptr;
        for (kiln::Transform* child : field->transform().Children())
            if (auto* found = child->Owner()->GetComponent<InputCaret>()) caret = found;
        EXPECT_NE(caret, nullptr);
        return caret->Mesh();
    }

    InputField* field = nullptr;
    Text* text = nullptr;
    Text* placeholder = nullptr;
    std::vector<std::string> values, ended, submitted;
};

using Strings = std::vector<std::string>;

TEST_F(InputFieldTest, TypingEditsAtTheCaretAndReturnSubmitsAndEndsEditing) {
    TapIn(2);
    Replay(R"(4 text hello
5 key down Backspace
6 key up Backspace
6 key down LeftArrow
7 key up LeftArrow
7 text X
8 key down LeftShift
8 key down Home
9 key up Home
9 key up LeftShift
9 text Y
10 key down Return
)");
    RunTo(4);
    EXPECT_EQ(field->text(), "hello");
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_FALSE(placeholder->enabled());
    RunTo(7);
    EXPECT_EQ(field->text(), "helXl");
    RunTo(8);  // Shift+Home selects back to the start.
    EXPECT_EQ(field->selectionAnchorPosition(), 4);
    EXPECT_EQ(field->selectionFocusPosition(), 0);
    RunTo(9);  // Typing replaces the selection.
    EXPECT_EQ(field->text(), "Yl");
    EXPECT_EQ(text->text(), "Yl");
    RunTo(10);
    EXPECT_EQ(values, (Strings{"hello", "hell", "helXl", "Yl"}));
    EXPECT_EQ(submitted, (Strings{"Yl"}));
    EXPECT_EQ(ended, (Strings{"Yl"}));
    EXPECT_FALSE(field->isFocused());
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(InputFieldTest, EscapeRestoresTheTextOfBeforeAndAPressElsewhereEndsEditing) {
    field->SetText("keep");
    values.clear();
    TapIn(2);
    // Focusing selected everything: typing replaces it.
    Replay("4 text new\n5 key down Escape\n7 touch down 0 32 24\n8 touch up 0 32 24\n9 text !\n"
           "10 touch down 0 5 5\n11 touch up 0 5 5\n");
    RunTo(4);
    EXPECT_EQ(field->text(), "new");
    RunTo(5);
    EXPECT_EQ(field->text(), "keep");
    EXPECT_EQ(values, (Strings{"new", "keep"}));
    EXPECT_EQ(ended, (Strings{"keep"}));
    EXPECT_FALSE(field->isFocused());
    RunTo(9);
    EXPECT_EQ(field->text(), "!");
    RunTo(10);
    EXPECT_EQ(ended, (Strings{"keep", "!"}));
    EXPECT_FALSE(field->isFocused());
}

TEST_F(InputFieldTest, ContentTypesValidateWhatIsTypedAndTheLimitCutsTheRest) {
    struct Case {
        InputField::ContentType type;
        InputField::LineType line;
        const char* typed;
        const char* kept;
        const char* shown;  ///< What the text component shows, where it is short enough to fit.
    };
    using C = InputField::ContentType;
    using L = InputField::LineType;
    const Case cases[] = {
        {C::IntegerNumber, L::SingleLine, "-12a3-", "-123", "-123"},
        {C::DecimalNumber, L::SingleLine, "-1.2.3", "-1.23", "-1.23"},
        {C::Alphanumeric, L::SingleLine, "a b_c9\xC3\xA9", "abc9", "abc9"},
        {C::Name, L::SingleLine, "john  o'neil ANN", "John O'neil Ann", nullptr},
        {C::EmailAddress, L::SingleLine, "a@b@c..d", "a@bc.d", "a@bc.d"},
        {C::Pin, L::SingleLine, "12ab34", "1234", "****"},
        {C::Password, L::SingleLine, "s3 cr", "s3 cr", "*****"},
        {C::Standard, L::SingleLine, "tab\there\r\nnew\x7F", "tabherenew", nullptr},
        {C::Standard, L::MultiLineNewline, "a\r\nb\rc", "a\nb\nc", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetContentType(c.type);
        field->SetLineType(c.line);
        field->SetText("");
        field->Append(c.typed);
        EXPECT_EQ(field->text(), c.kept);
        if (c.shown) {
            EXPECT_EQ(text->text(), c.shown);
        }
    }
    // Nothing goes before a leading minus.
    field->SetContentType(C::IntegerNumber);
    field->SetText("-1");
    field->SetCaretPosition(0);
    field->Append("5");
    EXPECT_EQ(field->text(), "-1");
    // The limit cuts what is typed, and a lower limit cuts the text.
    field->SetContentType(C::Standard);
    field->SetCharacterLimit(5);
    field->SetText("abcdefgh");
    EXPECT_EQ(field->text(), "abcde");
    field->SetCharacterLimit(3);
    EXPECT_EQ(field->text(), "abc");
    field->SetCaretPosition(3);
    field->Append("xyz");
    EXPECT_EQ(field->text(), "abc");
    // Read only: nothing typed lands.
    field->SetCharacterLimit(0);
    field->readOnly = true;
    field->Append("z");
    EXPECT_EQ(field->text(), "abc");
}

TEST_F(InputFieldTest, TheCompositionShowsAtTheCaretUntilItIsCommitted) {
    field->SetText("ab");
    TapIn(2);
    Replay(R"(4 key down End
5 compose 1 ni
5 key down Backspace
6 compose 2 \xff\xfe\xc3
7 text 你
8 key up Backspace
8 key up End
9 compose 0
)");
    RunTo(5);
    EXPECT_EQ(text->text(), "abni");
    EXPECT_EQ(field->text(), "ab") << "keys belong to the input method while it composes";
    EXPECT_FALSE(placeholder->enabled());
    RunTo(6);  // Malformed bytes show as replacement characters.
    EXPECT_EQ(text->text(), "ab\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
    RunTo(7);
    EXPECT_EQ(field->text(), "ab你");
    EXPECT_EQ(text->text(), "ab你");
    EXPECT_EQ(field->caretPosition(), 3);
    RunTo(9);
    EXPECT_EQ(values, (Strings{"ab", "ab你"}));
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(InputFieldTest, MalformedHugeOrHostileTextNeitherCrashesNorHangs) {
    field->SetText("\xff\xfeok\xe4\xb8");
    EXPECT_EQ(field->text(), "\xEF\xBF\xBD\xEF\xBF\xBDok\xEF\xBF\xBD\xEF\xBF\xBD");
    // A hundred thousand characters, set and typed, in the costliest validation there is.
    const std::string many(100000, 'a');
    field->SetText(many);
    EXPECT_EQ(field->text().size(), 100000u);
    TapIn(2);
    field->MoveTextEnd(false);
    // One line shows the run before the caret that fits, not the whole text.
    EXPECT_LT(text->text().size(), 40u);
    EXPECT_GT(text->text().size(), 3u);
    field->SetContentType(InputField::ContentType::Name);
    field->Append(many);
    EXPECT_EQ(field->text().size(), 200000u);
    field->SetCharacterLimit(150000);
    EXPECT_EQ(field->text().size(), 150000u);
    field->Append(many);
    EXPECT_EQ(field->text().size(), 150000u);
    // Every byte value as composed and as typed text.
    std::string bytes;
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
    field->SetCharacterLimit(0);
    field->SetText("");
    kiln::Input::Apply(
        {kiln::InputEvent::Kind::Composition, kiln::KeyCode::None, 9999, kiln::Vector4(0), bytes});
    RunTo(3);
    kiln::Input::Apply({kiln::InputEvent::Kind::TextInput, kiln::KeyCode::None, 0, kiln::Vector4(0), bytes});
    BaseEventData data;
    field->OnUpdateSelected(data);
    EXPECT_FALSE(field->text().empty());
    RunTo(5);
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(InputFieldTest, ADragSelectsAndTheCaretBlinksWhileNothingIsSelected) {
    field->SetText("hello");
    field->onFocusSelectAll = false;
    TapIn(2);
    // A press at the text's left edge, dragged to its right end.
    Replay("5 touch down 0 4 24\n6 touch move 0 20 24\n7 touch move 0 61 24\n8 touch up 0 61 24\n");
    RunTo(5);
    EXPECT_EQ(field->caretPosition(), 0);
    const VertexHelper& caret = CaretMesh();
    ASSERT_EQ(caret.currentVertCount(), 4);
    EXPECT_EQ(caret.Vertices()[0].color.a, 1);
    RunTo(8);
    EXPECT_EQ(field->selectionAnchorPosition(), 0);
    EXPECT_EQ(field->selectionFocusPosition(), 5);
    const VertexHelper& selection = CaretMesh();
    ASSERT_EQ(selection.currentVertCount(), 4);
    EXPECT_EQ(selection.Vertices()[0].color, field->selectionColor);
    EXPECT_LT(selection.Vertices()[0].position.x, selection.Vertices()[2].position.x);

    // A plain arrow ends the selection; then the caret hides for half of each blink, keeping its quad.
    Replay("10 key down RightArrow\n");
    RunTo(10);
    EXPECT_EQ(field->caretPosition(), 5);
    EXPECT_EQ(CaretMesh().Vertices()[0].color.a, 1);
    RunTo(10 + 19);  // 0.85 blinks a second: hidden from 0.59 s on.
    ASSERT_EQ(CaretMesh().currentVertCount(), 4);
    EXPECT_EQ(CaretMesh().Vertices()[0].color.a, 0);
    RunTo(10 + 37);
    EXPECT_EQ(CaretMesh().Vertices()[0].color.a, 1);
}

TEST_F(InputFieldTest, ALongLineScrollsToKeepTheCaretInView) {
    field->SetText("0123456789abcdefghijklmnopqrstuvwxyz");
    TapIn(2);
    field->MoveTextEnd(false);
    const std::string end = text->text();
    EXPECT_LT(end.size(), field->text().size());
    EXPECT_EQ(field->text().substr(field->text().size() - end.size()), end);
    // A larger font fits fewer characters: the shown part is chosen again at the end of the frame.
    text->SetFontSize(16);
    RunTo(3);
    EXPECT_LT(text->text().size(), end.size());
    EXPECT_EQ(field->text().substr(field->text().size() - text->text().size()), text->text());
    text->SetFontSize(12);
    RunTo(4);
    field->MoveTextStart(false);
    const std::string start = text->text();
    EXPECT_EQ(field->text().substr(0, start.size()), start);
    // Unfocused, the field shows its start.
    field->MoveTextEnd(false);
    field->DeactivateInputField();
    EXPECT_EQ(text->text(), start);
}

TEST_F(InputFieldTest, SeveralLinesTakeReturnAsABreakOrASubmitAndTheArrowsMoveByLines) {
    field->SetLineType(InputField::LineType::MultiLineNewline);
    field->SetText("ab\ncd");
    TapIn(2);
    field->MoveTextEnd(false);
    Replay(
        "4 key down UpArrow\n5 key up UpArrow\n5 key down Return\n6 key up Return\n6 key down DownArrow\n");
    RunTo(4);
    EXPECT_EQ(field->caretPosition(), 2);
    RunTo(5);
    EXPECT_EQ(field->text(), "ab\n\ncd");
    EXPECT_TRUE(field->isFocused());
    RunTo(6);
    EXPECT_EQ(field->caretPosition(), 4);
    field->SetLineType(InputField::LineType::MultiLineSubmit);
    Replay("8 key down Return\n");
    RunTo(8);
    EXPECT_EQ(submitted, (Strings{"ab\n\ncd"}));
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
}  // namespace test
