#pragma once
// Input fields: an editable text shown through a Text component, with a blinking caret, a selection
// made by dragging or with the shifted arrow keys, validation by content type, a character limit, one
// line or several, a placeholder while empty, masking for passwords, and the input method's composed
// text shown at the caret until it is committed.
//
// A field is focused while it is the event system's selected object: selecting it (a press, or Select)
// focuses it at the end of that frame, with all its text selected; a press on a focused field puts the
// caret there. Keys and typed text are read from the frame's key strokes (Input::keyStrokes) in the
// selected object's update event, so the field takes the frame's Return before a submit would.
// Positions count code points of the text.
//
// A long single line scrolls sideways to keep the caret in view, and a text taller than its rectangle
// scrolls by lines: the Text component shows only the part that fits.

#include <cstdint>
#include <string>
#include <string_view>

#include "kiln/core/type.h"
#include "kiln/input/input.h"
#include "kiln/text/text_generator.h"
#include "kiln/ui/controls/selectable.h"
#include "kiln/ui/graphic.h"
#include "kiln/ui/ui_event.h"

namespace kiln::ui {

class InputField;
class Text;

/// The caret and the selection of an input field: a graphic that the field makes below its text.
class InputCaret : public Graphic {
public:
    static void Describe(TypeBuilder<InputCaret>& type);
    InputCaret();
    Ref<InputField> field;

protected:
    void OnPopulateMesh(VertexHelper& helper) override;
};

class InputField : public Selectable,
                   public IUpdateSelectedHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IPointerClickHandler,
                   public ISubmitHandler {
public:
    using TextEvent = Event<const std::string&>;

    /// Presets of validation, line type and masking; setting one of the three alone makes it Custom.
    enum class ContentType {
        Standard = 0,
        Autocorrected = 1,
        IntegerNumber = 2,
        DecimalNumber = 3,
        Alphanumeric = 4,
        Name = 5,
        EmailAddress = 6,
        Password = 7,
        Pin = 8,
        Custom = 9
    };
    enum class InputType { Standard = 0, AutoCorrect = 1, Password = 2 };
    /// Which characters may be typed: digits with a leading minus (and one point, for decimals),
    /// letters and digits, names (capitalised words, single blanks and apostrophes), or e-mail addresses.
    enum class CharacterValidation {
        None = 0,
        Integer = 1,
        Decimal = 2,
        Alphanumeric = 3,
        Name = 4,
        EmailAddress = 5
    };
    /// One line (Return ends editing), several lines that Return submits, or several that Return breaks.
    enum class LineType { SingleLine = 0, MultiLineSubmit = 1, MultiLineNewline = 2 };

    static void Describe(TypeBuilder<InputField>& type);
    ~InputField() override;

    /// The text, in UTF-8.
    const std::string& text() const { return utf8; }
    /// Replaces the text: malformed UTF-8 reads as U+FFFD, control characters and (on one line) line
    /// breaks are dropped, each character is validated, and the limit cuts the rest. Raises
    /// onValueChanged when the text changed.
    void SetText(std::string_view value) { Replace(value, true); }
    /// Inserts at the caret (over the selection) as typing would: validated, within the limit, and
    /// not at all in a read-only field.
    void Append(std::string_view input);

    Text* textComponent() const;
    void SetTextComponent(Text* value);
    /// Shown while the text is empty and nothing is being composed.
    Graphic* placeholder() const;
    void SetPlaceholder(Graphic* value);

    ContentType contentType() const { return contentTypeValue; }
    void SetContentType(ContentType value);
    LineType lineType() const { return lineTypeValue; }
    void SetLineType(LineType value);
    InputType inputType() const { return inputTypeValue; }
    void SetInputType(InputType value);
    CharacterValidation characterValidation() const { return validationValue; }
    void SetCharacterValidation(CharacterValidation value);
    bool multiLine() const { return lineTypeValue != LineType::SingleLine; }
    /// Code points at most; 0 for no limit. A lower limit cuts the text.
    int characterLimit() const { return limit; }
    void SetCharacterLimit(int value);
    bool readOnly = false;
    /// Shown for each character of a password (a code point).
    std::uint32_t asteriskChar = U'*';
    /// Blinks a second; 0 keeps the caret shown.
    float caretBlinkRate = 0.85f;
    /// In the text rectangle's units, 1 to 5.
    int caretWidth = 1;
    /// The caret takes the text's colour unless a colour of its own is asked for.
    bool customCaretColor = false;
    Color caretColor{50 / 255.0f, 50 / 255.0f, 50 / 255.0f, 1};
    Color selectionColor{168 / 255.0f, 206 / 255.0f, 1, 192 / 255.0f};
    /// Focusing selects the whole text.
    bool onFocusSelectAll = true;

    bool isFocused() const { return focused; }
    /// The caret (the end of the selection that moves) and the selection's other end.
    int caretPosition() const { return focus; }
    /// Moves both ends there.
    void SetCaretPosition(int value);
    int selectionAnchorPosition() const { return anchor; }
    void SetSelectionAnchorPosition(int value);
    int selectionFocusPosition() const { return focus; }
    void SetSelectionFocusPosition(int value);

    /// Raised with the text after every change.
    TextEvent onValueChanged;
    /// Raised with the text when editing ends: on Return, on Escape (with the text as it was before
    /// editing), or when the field loses focus.
    TextEvent onEndEdit;
    /// Raised with the text when Return ends a single line or submits several.
    TextEvent onSubmit;

    /// Focuses the field at the end of this frame.
    void ActivateInputField();
    /// Ends editing now.
    void DeactivateInputField();
    void MoveTextStart(bool shift);
    void MoveTextEnd(bool shift);
    /// Shows the text, the caret and the placeholder as they stand.
    void ForceLabelUpdate() { UpdateLabel(); }

    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnPointerClick(PointerEventData& data) override;
    void OnSubmit(BaseEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    /// Takes the frame's key strokes and typed text.
    void OnUpdateSelected(BaseEventData& data) override;

    void LateUpdate() override;

protected:
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class InputCaret;
    enum class Edit { Continue, Finish };

    // Editing.
    void Replace(std::string_view value, bool notify);
    /// Inserts `input` at the caret over the selection, validated and within the limit; returns
    /// whether the text changed.
    bool Insert(std::u32string_view input);
    bool DeleteSelection();
    void Changed(bool notify);
    Edit KeyPressed(KeyCode key);
    void Typed(std::string_view input);
    char32_t Validate(std::size_t position, char32_t previous, char32_t next, char32_t ch, bool hasDot,
                      bool hasAt) const;
    bool Allowed(char32_t ch) const;
    bool hasSelection() const { return anchor != focus; }
    void ClampPositions();
    void MoveBy(int step, bool shift, bool word);
    void MoveLine(int lines, bool shift);
    void ActivateNow();

    // Showing.
    void EnsureCaret();
    void UpdateLabel();
    void Window(const std::u32string& display, int caret);
    void SyncCaretRect();
    void PopulateCaret(VertexHelper& helper);
    int CaretDisplay() const;
    void CaretRect(int index, Vector2& low, Vector2& high) const;
    float LineX(int line, int index) const;
    float EmptyLineX() const;
    int IndexAt(Vector2 local) const;
    int DisplayToText(int index) const;
    int TextToDisplay(int index) const;
    bool PointerIndex(const PointerEventData& data, int& index);
    void ResetBlink();
    void PlaceCandidates();

    std::u32string content;  ///< The text, a code point each.
    std::string utf8;        ///< The same in UTF-8, kept in step.
    Ref<Text> textRef;
    Ref<Graphic> placeholderRef;
    ContentType contentTypeValue = ContentType::Standard;
    LineType lineTypeValue = LineType::SingleLine;
    InputType inputTypeValue = InputType::Standard;
    CharacterValidation validationValue = CharacterValidation::None;
    std::int32_t limit = 0;

    int anchor = 0, focus = 0;
    bool focused = false;
    bool shouldActivate = false;
    bool canceled = false;
    bool dragging = false;
    std::u32string original;

    // What the text component shows: display code points [drawStart, drawEnd), the composition at
    // compositionAt.
    int drawStart = 0, drawEnd = 0;
    int compositionAt = 0, compositionLength = 0, compositionCursor = 0;
    std::string shownComposition;
    std::u32string shownChars;  ///< The display's part that the text component shows.
    int dragOutside = 0;        ///< -1 or 1 while a drag is held before or past the text.
    float dragElapsed = 0;
    Ref<InputCaret> caret;
    TextGenerator shown;    ///< The shown part, laid out as the text component lays it out.
    TextGenerator measure;  ///< The whole display, for choosing the part shown.
    TextGenerationSettings shownSettings;
    Vector2 laidSize{-1};
    float blinkElapsed = 0;
    bool caretVisible = true;
};

}  // namespace kiln::ui
