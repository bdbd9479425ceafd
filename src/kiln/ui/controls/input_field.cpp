/*
 * Edits text held as code points and shows the part that fits its label. Edits end in Changed,
 * which refreshes the UTF-8 copy; edits and caret moves then reach UpdateLabel, which builds the
 * display string, lets Window pick the visible run and marks the caret's mesh. The layout in
 * measure covers the whole display string and serves Window and MoveLine, while shown covers the
 * visible part and serves the caret, selection and pointer. Focus is requested first and taken in
 * LateUpdate; OnUpdateSelected then feeds in key strokes until DeactivateInputField ends the edit.
 */
#include "kiln/ui/controls/input_field.h"

#include <algorithm>
#include <cmath>

#include "kiln/core/sceno.h"
#include "kiln/core/time.h"
#include "kiln/core/transform.h"
#include "kiln/input/input.h"
#include "kiln/math/math.h"
#include "kiln/render/camera.h"
#include "kiln/text/utf8.h"
#include "kiln/ui/canvas.h"
#include "kiln/ui/rect_transform_utility.h"
#include "kiln/ui/text.h"

namespace kiln::ui {

namespace {

/// Seconds between the steps of a drag held past the text's edge.
constexpr float dragStep = 0.05f;

// One element per code point, so caret positions and the character limit count code points, not
// bytes. The byte count is reserved because a code point takes at least one byte.
std::u32string Decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    Utf8Reader reader(text);
    while (!reader.Done()) out.push_back(reader.Next());
    return out;
}

// Here the reserved size is a lower bound: a character outside ASCII takes two to four bytes, and
// the string grows to hold them.
std::string Encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char32_t ch : text) AppendUtf8(out, ch);
    return out;
}

bool IsDigit(char32_t ch) {
    return ch >= U'0' && ch <= U'9';
}
bool IsAsciiLetter(char32_t ch) {
    return (ch >= U'a' && ch <= U'z') || (ch >= U'A' && ch <= U'Z');
}
/// Letters of any script: the ASCII ones, and every character past Latin-1's symbols.
bool IsLetter(char32_t ch) {
    // A test by ranges, not a lookup in character tables. Name validation relies on it to tell
    // letters from the marks it refuses.
    return IsAsciiLetter(ch) || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7 && !(ch >= 0x2000 && ch <= 0x2BFF) &&
                                 !(ch >= 0x3000 && ch <= 0x303F) && !(ch >= 0xFF00 && ch <= 0xFF20));
}
// Only ASCII letters change case here and in Lower; others come back as they are, so a name keeps
// an é as it was typed.
char32_t Upper(char32_t ch) {
    return ch >= U'a' && ch <= U'z' ? ch - U'a' + U'A' : ch;
}
char32_t Lower(char32_t ch) {
    return ch >= U'A' && ch <= U'Z' ? ch - U'A' + U'a' : ch;
}
bool IsBlank(char32_t ch) {
    return ch == U' ' || ch == U'\n' || ch == U'\t';
}

bool Held(KeyCode a, KeyCode b) {
    return Input::GetKey(a) || Input::GetKey(b);
}

// Corners run from the lower left up, across and down, the order around the quad's edge. Positions
// are in the label's local space, which the caret shares (see SyncCaretRect).
void AddQuad(VertexHelper& helper, Vector2 low, Vector2 high, Color color) {
    UIVertex quad[4];
    const Vector2 corners[4] = {{low.x, low.y}, {low.x, high.y}, {high.x, high.y}, {high.x, low.y}};
    for (int i = 0; i < 4; ++i) {
        quad[i].position = Vector3(corners[i], 0);
        quad[i].color = color;
    }
    helper.AddUIVertexQuad(quad);
}

/// The line of `lines` that holds character `index`: the last one starting at or before it.
int LineOf(const std::vector<UILineInfo>& lines, int index) {
    int found = 0;
    for (std::size_t l = 0; l < lines.size(); ++l)
        if (lines[l].startCharIdx <= index) found = static_cast<int>(l);
    return found;
}

}  // namespace

// ---- the caret ----

void InputCaret::Describe(TypeBuilder<InputCaret>& type) {
    type.Field<&InputCaret::field>("field");
}

InputCaret::InputCaret() {
    // The caret's quads lie over the field's area; they must not take the pointer events meant for
    // the field.
    raycastTarget = false;
}

void InputCaret::OnPopulateMesh(VertexHelper& helper) {
    // The caret keeps no geometry of its own: the field works it out from its current layout.
    // Without a field the mesh stays empty.
    if (InputField* owner = field.Raw()) owner->PopulateCaret(helper);
}

// ---- the field ----

void InputField::Describe(TypeBuilder<InputField>& type) {
    // Of the two copies of the text only the UTF-8 one is registered. The code points, caret and
    // layout are not, so Awake has to rebuild content from it.
    type.Field<&InputField::utf8>("text")
        .Field<&InputField::textRef>("textComponent")
        .Field<&InputField::placeholderRef>("placeholder")
        .Field<&InputField::contentTypeValue>("contentType")
        .Field<&InputField::lineTypeValue>("lineType")
        .Field<&InputField::inputTypeValue>("inputType")
        .Field<&InputField::validationValue>("characterValidation")
        .Field<&InputField::limit>("characterLimit")
        .Field<&InputField::readOnly>("readOnly")
        .Field<&InputField::caretBlinkRate>("caretBlinkRate")
        .Field<&InputField::caretWidth>("caretWidth")
        .Field<&InputField::customCaretColor>("customCaretColor")
        .Field<&InputField::caretColor>("caretColor")
        .Field<&InputField::selectionColor>("selectionColor")
        .Field<&InputField::onFocusSelectAll>("onFocusSelectAll")
        .Field<&InputField::onValueChanged>("onValueChanged")
        .Field<&InputField::onEndEdit>("onEndEdit")
        .Field<&InputField::onSubmit>("onSubmit");
}

InputField::~InputField() = default;

void InputField::Awake() {
    Selectable::Awake();
    // A loaded text goes through the same checks as a set one.
    const std::string stored = utf8;
    // Cleared after the copy is taken, so that Replace compares against an empty field. Loading
    // does not notify: onValueChanged is for edits.
    utf8.clear();
    Replace(stored, false);
}

void InputField::OnEnable() {
    Selectable::OnEnable();
    // The caret code needs one laid-out character for each shown one, so markup must appear as
    // typed instead of being taken as tags.
    if (Text* label = textRef.Raw()) label->SetSupportRichText(false);
    EnsureCaret();
    UpdateLabel();
}

void InputField::OnDisable() {
    DeactivateInputField();
    // Set again because an onEndEdit listener, run by the call above, may have asked for the focus
    // back.
    shouldActivate = false;
    if (InputCaret* shownCaret = caret.Raw()) shownCaret->SetVerticesDirty();
    Selectable::OnDisable();
}

void InputField::OnDestroy() {
    // The caret's object hangs beside the label, not necessarily below this field, so it has to be
    // destroyed by name.
    if (InputCaret* made = caret.Raw()) Destroy(&made->sceno(), 0);
    caret = nullptr;
}

Text* InputField::textComponent() const {
    return textRef.Raw();
}

void InputField::SetTextComponent(Text* value) {
    if (textRef == value) return;
    if (InputCaret* made = caret.Raw()) Destroy(&made->sceno(), 0);
    // The old caret stands beside the old label. EnsureCaret returns at once while a caret is set,
    // so without this reset the new label would get none.
    caret = nullptr;
    textRef = value;
    if (value) value->SetSupportRichText(false);
    // An inactive field makes its caret later, in OnEnable.
    if (IsActive()) EnsureCaret();
    UpdateLabel();
}

Graphic* InputField::placeholder() const {
    return placeholderRef.Raw();
}

void InputField::SetPlaceholder(Graphic* value) {
    placeholderRef = value;
    // UpdateLabel decides whether the placeholder shows, so a new one takes the right state at
    // once.
    UpdateLabel();
}

// A content type is a preset for the line type, input type and validation. Standard and
// Autocorrected leave the line type alone, and Custom leaves all three. Text already in the field
// is not checked again here; the new rules meet later edits.
void InputField::SetContentType(ContentType value) {
    contentTypeValue = value;
    switch (value) {
        case ContentType::Standard:
        case ContentType::Autocorrected:
            inputTypeValue = value == ContentType::Standard ? InputType::Standard : InputType::AutoCorrect;
            validationValue = CharacterValidation::None;
            break;
        case ContentType::IntegerNumber:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Standard;
            validationValue = CharacterValidation::Integer;
            break;
        case ContentType::DecimalNumber:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Standard;
            validationValue = CharacterValidation::Decimal;
            break;
        case ContentType::Alphanumeric:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Standard;
            validationValue = CharacterValidation::Alphanumeric;
            break;
        case ContentType::Name:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Standard;
            validationValue = CharacterValidation::Name;
            break;
        case ContentType::EmailAddress:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Standard;
            validationValue = CharacterValidation::EmailAddress;
            break;
        case ContentType::Password:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Password;
            validationValue = CharacterValidation::None;
            break;
        case ContentType::Pin:
            lineTypeValue = LineType::SingleLine;
            inputTypeValue = InputType::Password;
            validationValue = CharacterValidation::Integer;
            break;
        case ContentType::Custom: break;
    }
    // Switching to or from a password changes what is displayed though the text is the same.
    UpdateLabel();
}

void InputField::SetLineType(LineType value) {
    if (value == lineTypeValue) return;
    lineTypeValue = value;
    // Standard and Autocorrected allow any line type, so they survive the change. The other
    // presets fix a single line and no longer describe the field, which becomes Custom.
    if (contentTypeValue != ContentType::Standard && contentTypeValue != ContentType::Autocorrected)
        contentTypeValue = ContentType::Custom;
    UpdateLabel();
}

void InputField::SetInputType(InputType value) {
    if (value == inputTypeValue) return;
    inputTypeValue = value;
    contentTypeValue = ContentType::Custom;
    UpdateLabel();
}

void InputField::SetCharacterValidation(CharacterValidation value) {
    if (value == validationValue) return;
    validationValue = value;
    contentTypeValue = ContentType::Custom;
}

void InputField::SetCharacterLimit(int value) {
    // Zero means no limit, and a negative value is taken as zero.
    limit = std::max(0, value);
    if (limit > 0 && content.size() > static_cast<std::size_t>(limit)) {
        // A limit of 3 cuts "hello" to "hel". Listeners hear of it only when something was cut;
        // Changed also pulls the caret back inside the shorter text.
        content.resize(static_cast<std::size_t>(limit));
        Changed(true);
    }
}

void InputField::SetCaretPosition(int position) {
    // Both ends move together, which drops any selection. Positions outside the text are clamped,
    // so a very large value means the end.
    anchor = focus = position;
    ClampPositions();
    ResetBlink();
    UpdateLabel();
}

void InputField::SetSelectionAnchorPosition(int position) {
    // The anchor is the end of the selection that stays put. The caret is drawn at the focus, so
    // moving the anchor does not restart the blink.
    anchor = position;
    ClampPositions();
    UpdateLabel();
}

void InputField::SetSelectionFocusPosition(int position) {
    focus = position;
    ClampPositions();
    ResetBlink();
    UpdateLabel();
}

void InputField::ClampPositions() {
    // A position is a gap between characters, so it runs from 0 to the size inclusive; the size
    // itself stands after the last character.
    const int size = static_cast<int>(content.size());
    anchor = std::clamp(anchor, 0, size);
    focus = std::clamp(focus, 0, size);
}

// ---- editing ----

bool InputField::Allowed(char32_t ch) const {
    // Callers turn a carriage return into a line feed before they ask, since a bare one would be
    // refused below as a control character. A tab is refused there too.
    if (ch == U'\n') return lineTypeValue == LineType::MultiLineNewline;
    // Control characters, C1 controls and the byte-order mark have no place in a field.
    if (ch < 0x20 || ch == 0x7F || (ch >= 0x80 && ch < 0xA0) || ch == 0xFEFF) return false;
    return true;
}

// Returns the character to insert, perhaps with its case changed, or 0 to refuse it. Previous and
// next are its neighbours in the resulting text, 0 where there is none. The two flags come from
// the caller because characters accepted earlier in the same input are not in content yet.
char32_t InputField::Validate(std::size_t position, char32_t previous, char32_t next, char32_t ch,
                              bool hasDot, bool hasAt) const {
    switch (validationValue) {
        case CharacterValidation::None: return ch;
        case CharacterValidation::Integer:
        case CharacterValidation::Decimal:
            // Nothing goes before a leading minus.
            if (position == 0 && next == U'-') return 0;
            // A digit is accepted before the minus is considered, so "12-3" loses its minus while
            // "-123" keeps it.
            if (IsDigit(ch)) return ch;
            if (ch == U'-' && position == 0) return ch;
            if (ch == U'.' && validationValue == CharacterValidation::Decimal && !hasDot) return ch;
            return 0;
        case CharacterValidation::Alphanumeric: return IsAsciiLetter(ch) || IsDigit(ch) ? ch : 0;
        case CharacterValidation::Name:
            // Words start with a capital and go on in small letters, one blank or apostrophe apart.
            if (IsLetter(ch)) {
                // Typing "john SMITH" gives "John Smith": the j and the S start words and are
                // raised, and the letters after them are lowered.
                if (position == 0 || previous == U' ') return Upper(ch);
                if (previous != U'\'') return Lower(ch);
                // After an apostrophe the case stays as typed, which allows both "O'Brien" and
                // "d'or" inside a word.
                return ch;
            }
            if (ch == U'\'')
                return position > 0 && previous != U' ' && previous != U'\'' && next != U'\'' ? ch : 0;
            // The next character is checked as well, so that a blank inserted in front of an
            // existing one cannot make a double.
            if (ch == U' ')
                return position > 0 && previous != U' ' && previous != U'\'' && next != U' ' && next != U'\''
                           ? ch
                           : 0;
            return 0;
        case CharacterValidation::EmailAddress: {
            if (IsAsciiLetter(ch) || IsDigit(ch)) return ch;
            if (ch == U'@') return hasAt ? 0 : ch;
            // Dots may not touch: in "a..b" the second is refused, giving "a.b". One typed
            // directly before an existing dot is refused too.
            if (ch == U'.') return previous != U'.' && next != U'.' ? ch : 0;
            constexpr std::u32string_view special = U"!#$%&'*+-/=?^_`{|}~";
            return special.find(ch) != std::u32string_view::npos ? ch : 0;
        }
    }
    return 0;
}

// Removes the text between the two ends, whichever comes first, and reports whether there was any.
// With "abcdef", anchor 4 and focus 1, "aef" remains and both ends stand at 1. It does not refresh
// the UTF-8 copy or the label: the caller must follow it with Changed.
bool InputField::DeleteSelection() {
    if (!hasSelection()) return false;
    const int from = std::min(anchor, focus), to = std::max(anchor, focus);
    content.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(to - from));
    anchor = focus = from;
    return true;
}

// Filters the input and puts what passes at the focus. True means content changed, and the caller
// must then call Changed; nothing is encoded, shown or notified here. A read-only field refuses
// before its selection is touched.
bool InputField::Insert(std::u32string_view input) {
    if (readOnly) return false;
    ClampPositions();
    bool changed = false;
    // Typing over a selection replaces it, whatever is typed.
    if (!input.empty()) changed = DeleteSelection();
    // Read after the selection is gone: the insertion point, the neighbours, the dot and at-sign
    // flags and the room under the limit must all describe the text that remains.
    const auto at = static_cast<std::size_t>(focus);
    bool hasDot = content.find(U'.') != std::u32string::npos;
    bool hasAt = content.find(U'@') != std::u32string::npos;
    const char32_t next = at < content.size() ? content[at] : 0;
    std::u32string accepted;
    char32_t last = 0;
    for (char32_t ch : input) {
        const char32_t raw = ch;
        // A line break is one character however the system ends its lines.
        if (ch == U'\r')
            ch = U'\n';
        else if (ch == U'\n' && last == U'\r') {
            // The pair "\r\n" yields one line break: the carriage return was already turned into
            // one, so the line feed after it is dropped. The raw character is remembered, because
            // the converted one would hide the difference.
            last = raw;
            continue;
        }
        last = raw;
        if (!Allowed(ch)) continue;
        // The rest of the input is cut, not the whole of it refused. With a limit of 5, "abc" in
        // the field and "xyz" pasted at its end, x and y go in and z does not.
        if (limit > 0 && content.size() + accepted.size() >= static_cast<std::size_t>(limit)) break;
        // The nearest accepted character comes first, since refused ones leave no trace. Only at
        // the start of the input does the existing text supply the neighbour.
        const char32_t previous = !accepted.empty() ? accepted.back() : at > 0 ? content[at - 1] : 0;
        ch = Validate(at + accepted.size(), previous, next, ch, hasDot, hasAt);
        if (!ch) continue;
        hasDot = hasDot || ch == U'.';
        hasAt = hasAt || ch == U'@';
        accepted.push_back(ch);
    }
    // Deleting the selection counts as a change even if no character passed the checks.
    if (accepted.empty()) return changed;
    content.insert(at, accepted);
    anchor = focus = static_cast<int>(at + accepted.size());
    return true;
}

// Sets the whole text, checking it as if typed into an empty field, so nothing ever follows the
// character being checked. Unlike Insert it works on a read-only field, which blocks the user's
// edits and not those of code.
void InputField::Replace(std::string_view text, bool notify) {
    const std::u32string incoming = Decode(text);
    std::u32string accepted;
    accepted.reserve(incoming.size());
    bool hasDot = false, hasAt = false;
    for (const char32_t raw : incoming) {
        const char32_t ch = raw == U'\r' ? U'\n' : raw;
        if (!Allowed(ch)) continue;
        if (limit > 0 && accepted.size() >= static_cast<std::size_t>(limit)) break;
        const char32_t checked =
            Validate(accepted.size(), accepted.empty() ? 0 : accepted.back(), 0, ch, hasDot, hasAt);
        if (!checked) continue;
        hasDot = hasDot || checked == U'.';
        hasAt = hasAt || checked == U'@';
        accepted.push_back(checked);
    }
    // Setting the text the field already holds does nothing, so the caret stays and no event is
    // raised. The UTF-8 copy is compared too, so that the early return cannot leave the two copies
    // different.
    if (accepted == content && Encode(accepted) == utf8) return;
    content = std::move(accepted);
    Changed(notify);
}

// Must follow a change to content. The UTF-8 copy is made first and the positions clamped before
// the label uses them. Listeners run last, when text, caret and label agree, so that they may read
// the field or set its text again.
void InputField::Changed(bool notify) {
    utf8 = Encode(content);
    ClampPositions();
    ResetBlink();
    UpdateLabel();
    if (notify) onValueChanged.Invoke(utf8);
}

void InputField::Append(std::string_view input) {
    if (Insert(Decode(input))) Changed(true);
}

void InputField::Typed(std::string_view input) {
    if (Insert(Decode(input))) Changed(true);
}

void InputField::MoveTextStart(bool shift) {
    // With shift the anchor stays, so the selection reaches from it to the start.
    focus = 0;
    if (!shift) anchor = 0;
    ResetBlink();
    UpdateLabel();
}

void InputField::MoveTextEnd(bool shift) {
    focus = static_cast<int>(content.size());
    if (!shift) anchor = focus;
    ResetBlink();
    UpdateLabel();
}

// Moves the focus by characters, or by a word in the direction of the step. A word move skips
// blanks first and then the word: in "ab  cd", forward from 2 lands on 6, and back from 6 lands on
// 4. With shift the anchor stays and the selection grows or shrinks.
void InputField::MoveBy(int step, bool shift, bool word) {
    ClampPositions();
    if (hasSelection() && !shift) {
        // Without shift an arrow ends the selection at its side.
        anchor = focus = step < 0 ? std::min(anchor, focus) : std::max(anchor, focus);
    } else {
        const int size = static_cast<int>(content.size());
        int at = focus;
        if (word && step > 0) {
            while (at < size && IsBlank(content[static_cast<std::size_t>(at)])) ++at;
            while (at < size && !IsBlank(content[static_cast<std::size_t>(at)])) ++at;
        } else if (word && step < 0) {
            while (at > 0 && IsBlank(content[static_cast<std::size_t>(at - 1)])) --at;
            while (at > 0 && !IsBlank(content[static_cast<std::size_t>(at - 1)])) --at;
        } else {
            at = std::clamp(at + step, 0, size);
        }
        focus = at;
        if (!shift) anchor = focus;
    }
    ResetBlink();
    UpdateLabel();
}

// Finds the caret's line in the layout of the whole text, since the visible part may lack the line
// to go to. Moving above the first line goes to the start of the text, and below the last to its
// end.
void InputField::MoveLine(int lines, bool shift) {
    const std::vector<UILineInfo>& all = measure.lines();
    const std::vector<UICharInfo>& chars = measure.characters();
    // The layout can be indexed by caret position only while it has one entry per character of
    // content. In a single line, during composition or with a layout that does not match, the move
    // goes to the start or end of the text.
    if (!multiLine() || all.empty() || compositionLength > 0 || chars.size() != content.size()) {
        if (lines < 0)
            MoveTextStart(shift);
        else
            MoveTextEnd(shift);
        return;
    }
    // The whole text's layout: the caret keeps its x on the line above or below.
    const int size = static_cast<int>(content.size());
    const int line = LineOf(all, focus);
    const int target = line + lines;
    int at = 0;
    if (target < 0) {
        at = 0;
    } else if (target >= static_cast<int>(all.size())) {
        at = size;
    } else {
        // A caret after the last character has no entry of its own, so it takes that character's
        // right edge.
        const float x = focus < size ? chars[static_cast<std::size_t>(focus)].cursorPos.x
                        : size > 0   ? chars.back().cursorPos.x + chars.back().charWidth
                                     : 0;
        const int from = all[static_cast<std::size_t>(target)].startCharIdx;
        const int to = target + 1 < static_cast<int>(all.size())
                           ? all[static_cast<std::size_t>(target) + 1].startCharIdx
                           : size;
        // The search stops at the first character whose middle lies right of x. For one from 10 to
        // 20, an x of 14 puts the caret before it, and 16 goes on to the next. A line break also
        // stops it, which keeps the caret off the following line.
        at = to;
        for (int k = from; k < to; ++k) {
            const UICharInfo& info = chars[static_cast<std::size_t>(k)];
            if (content[static_cast<std::size_t>(k)] == U'\n' || x < info.cursorPos.x + info.charWidth / 2) {
                at = k;
                break;
            }
        }
        // Past a wrapped line's end the caret stays on that line.
        if (at == to && target + 1 < static_cast<int>(all.size()) && to > from) at = to - 1;
    }
    focus = std::clamp(at, 0, size);
    if (!shift) anchor = focus;
    ResetBlink();
    UpdateLabel();
}

// Applies one key and tells whether editing goes on. Finish does not end the edit by itself:
// OnUpdateSelected does that. Keys that only move the caret or select still work in a read-only
// field.
InputField::Edit InputField::KeyPressed(KeyCode key) {
    ClampPositions();
    const bool ctrl = Held(KeyCode::LeftControl, KeyCode::RightControl);
    const bool shift = Held(KeyCode::LeftShift, KeyCode::RightShift);
    switch (key) {
        case KeyCode::Backspace:
            if (readOnly) break;
            if (DeleteSelection()) {
                Changed(true);
            } else if (focus > 0) {
                content.erase(static_cast<std::size_t>(focus - 1), 1);
                // Both ends move, or the erased character's old place would remain as a selection.
                anchor = --focus;
                Changed(true);
            }
            break;
        case KeyCode::Delete:
            if (readOnly) break;
            if (DeleteSelection()) {
                Changed(true);
            } else if (static_cast<std::size_t>(focus) < content.size()) {
                content.erase(static_cast<std::size_t>(focus), 1);
                anchor = focus;
                Changed(true);
            }
            break;
        case KeyCode::Home: MoveTextStart(shift); break;
        case KeyCode::End: MoveTextEnd(shift); break;
        case KeyCode::A:
            if (ctrl) {
                anchor = 0;
                focus = static_cast<int>(content.size());
                UpdateLabel();
            }
            break;
        case KeyCode::LeftArrow: MoveBy(-1, shift, ctrl); break;
        case KeyCode::RightArrow: MoveBy(1, shift, ctrl); break;
        case KeyCode::UpArrow: MoveLine(-1, shift); break;
        case KeyCode::DownArrow: MoveLine(1, shift); break;
        case KeyCode::Return:
        case KeyCode::KeypadEnter:
            if (lineTypeValue == LineType::MultiLineNewline) {
                // Goes through Insert, so that a line break replaces the selection and obeys the
                // limit, the validation and read-only like any typed character.
                if (Insert(U"\n")) Changed(true);
                break;
            }
            // Listeners get the text while the field is still focused; onEndEdit follows when the
            // caller deactivates it.
            onSubmit.Invoke(utf8);
            return Edit::Finish;
        // The flag is what makes DeactivateInputField put the original text back; without it
        // Escape would keep the edits.
        case KeyCode::Escape: canceled = true; return Edit::Finish;
        default: break;
    }
    return Edit::Continue;
}

// ---- focus and events ----

void InputField::ActivateInputField() {
    if (!textRef || !IsActive() || focused) return;
    // At the end of the frame: the keys of the frame that focused the field are not its own.
    shouldActivate = true;
}

void InputField::ActivateNow() {
    shouldActivate = false;
    // Checked again because the field may have lost its label or been switched off since the
    // request.
    if (!textRef || !IsActive() || focused) return;
    focused = true;
    canceled = false;
    // The text to go back to if the edit ends with Escape.
    original = content;
    // A read-only field takes the focus so that text can be selected, but does not turn text input
    // on.
    Input::SetTextInputActive(!readOnly);
    if (onFocusSelectAll) {
        anchor = 0;
        focus = static_cast<int>(content.size());
    }
    ClampPositions();
    EnsureCaret();
    ResetBlink();
    UpdateLabel();
}

void InputField::DeactivateInputField() {
    shouldActivate = false;
    if (!focused) return;
    // Cleared before any listener runs. A listener that calls back into this method then returns
    // at the check above, and the edit ends only once.
    focused = false;
    dragging = false;
    dragOutside = 0;
    Input::SetTextInputActive(false);
    if (canceled) {
        canceled = false;
        // Listeners were told of each edit, so they must hear that the old text is back. If
        // nothing changed there is nothing to tell.
        if (content != original) {
            content = original;
            Changed(true);
        }
    }
    // An unfocused field shows its start, without caret or composition. The event comes after
    // this, so its listeners see the finished state.
    anchor = focus = 0;
    drawStart = 0;
    UpdateLabel();
    onEndEdit.Invoke(utf8);
}

void InputField::OnSelect(BaseEventData& data) {
    Selectable::OnSelect(data);
    ActivateInputField();
}

void InputField::OnDeselect(BaseEventData& data) {
    DeactivateInputField();
    Selectable::OnDeselect(data);
}

void InputField::OnSubmit(BaseEventData&) {
    if (!IsActive() || !IsInteractable()) return;
    // Finishing with Return leaves the field selected but not focused, so a later submit starts
    // editing again.
    if (!focused) ActivateInputField();
}

void InputField::OnPointerClick(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    ActivateInputField();
}

void InputField::OnPointerDown(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable()) return;
    // Read before the base class handles the press, which may change the selection. A press that
    // only brings the focus must not move the caret, since activation may select the whole text.
    const bool hadFocus = focused;
    Selectable::OnPointerDown(data);
    if (!hadFocus) return;
    // On a focused field the press puts the caret there (with shift, it extends the selection).
    int at = 0;
    if (PointerIndex(data, at)) {
        focus = at;
        if (!Held(KeyCode::LeftShift, KeyCode::RightShift)) anchor = at;
        ResetBlink();
        UpdateLabel();
    }
    // PointerIndex may have set this, but a press alone must not start scrolling.
    dragOutside = 0;
    data.Use();
}

void InputField::OnBeginDrag(PointerEventData& data) {
    if (data.button != InputButton::Left || !IsActive() || !IsInteractable() || !focused) return;
    dragging = true;
}

void InputField::OnDrag(PointerEventData& data) {
    if (!dragging || data.button != InputButton::Left || !IsActive() || !focused) return;
    int at = 0;
    // Drag events within the same character change nothing, so the label is not laid out again for
    // them. The anchor stays where the press put it.
    if (PointerIndex(data, at) && at != focus) {
        focus = at;
        ResetBlink();
        UpdateLabel();
    }
    data.Use();
}

void InputField::OnEndDrag(PointerEventData& data) {
    if (data.button != InputButton::Left) return;
    dragging = false;
    dragOutside = 0;
}

// Takes the frame's key strokes in order while the field is focused. Strokes without a key carry
// text; the rest go to KeyPressed. The edit is ended after the loop, so strokes that follow Return
// or Escape in the same frame are not applied.
void InputField::OnUpdateSelected(BaseEventData& data) {
    if (!focused) return;
    // While the input method composes, keys are its own; committed text always counts.
    const bool composing = !Input::compositionString().empty();
    Edit result = Edit::Continue;
    for (const KeyStroke& stroke : Input::keyStrokes()) {
        if (stroke.key == KeyCode::None) {
            Typed(stroke.text);
            continue;
        }
        if (composing) continue;
        if (KeyPressed(stroke.key) == Edit::Finish) {
            result = Edit::Finish;
            break;
        }
        if (!focused) break;  // A listener ended editing.
    }
    // Compared with what was last shown, so that an unchanged composition costs no new layout.
    // Changed refreshes the label itself, which is why only the other branch calls UpdateLabel.
    if (focused &&
        (Input::compositionString() != shownComposition || Input::compositionCursor() != compositionCursor)) {
        // Composing over a selection replaces it, as typing would.
        if (!Input::compositionString().empty() && hasSelection() && !readOnly && DeleteSelection())
            Changed(true);
        else
            UpdateLabel();
    }
    if (result == Edit::Finish) DeactivateInputField();
    data.Use();
}

void InputField::LateUpdate() {
    if (shouldActivate) ActivateNow();
    if (Text* label = textRef.Raw()) {
        // A new size, font, alignment or canvas scale lays the shown part out again.
        const Rect rect = label->rectTransform().rect();
        // Made for the size used last time, so that this comparison finds changes other than size;
        // the size is compared on its own. Rich text is switched off as in the stored settings, or
        // the two could differ on every frame.
        TextGenerationSettings now = label->GenerationSettings(laidSize);
        now.richText = false;
        if (Vector2(rect.width, rect.height) != laidSize || !(now == shownSettings)) UpdateLabel();
    }
    if (!focused) return;
    const float dt = Time::unscaledDeltaTime();
    // A drag held past the text's edge goes on selecting, a character (or a line) at a time.
    if (dragging && dragOutside != 0) {
        dragElapsed += dt;
        // At most eight steps a frame, so a long frame cannot make the selection leap. After one
        // second, eight steps of 0.05 use 0.4 seconds, and the check below the loop drops the
        // remaining 0.6.
        for (int steps = 0; dragElapsed >= dragStep && steps < 8; ++steps) {
            dragElapsed -= dragStep;
            if (multiLine())
                MoveLine(dragOutside, true);
            else
                MoveBy(dragOutside, true, false);
        }
        if (dragElapsed > dragStep) dragElapsed = 0;
    }
    if (caretBlinkRate > 0 && !hasSelection()) {
        blinkElapsed += dt;
        // The rate is in blinks per second: at 2 the period is 0.5 seconds, with the caret visible
        // for the first 0.25. A rate of zero or less leaves it steady.
        const float period = 1 / caretBlinkRate;
        const bool visible = std::fmod(blinkElapsed, period) < period / 2;
        if (visible != caretVisible) {
            caretVisible = visible;
            if (InputCaret* shownCaret = caret.Raw()) shownCaret->SetVerticesDirty();
        }
    }
}

// Starts the blink at its visible half, so that the caret can be seen right after it moves. A
// caret already visible needs no new mesh for this.
void InputField::ResetBlink() {
    blinkElapsed = 0;
    if (!caretVisible) {
        caretVisible = true;
        if (InputCaret* shownCaret = caret.Raw()) shownCaret->SetVerticesDirty();
    }
}

// ---- showing ----

void InputField::EnsureCaret() {
    // May be called at any time: it does nothing when there is a caret, no label, or no parent to
    // put the caret under.
    if (caret || !textRef) return;
    Transform* parent = textRef->transform().parent();
    if (!parent) return;
    // A copied tree brings the caret of the original's copy along: take it rather than make another.
    for (Transform* child : parent->Children())
        if (auto* found = child->Owner()->GetComponent<InputCaret>(); found && found->field.Raw() == this) {
            caret = found;
            SyncCaretRect();
            return;
        }
    auto* object = new Sceno(textRef->Name() + " Input Caret", true);
    object->SetLayer(textRef->sceno().layer());
    object->transform().SetParent(parent, false);
    // A canvas draws in hierarchy order, so a caret ahead of the label puts the selection colour
    // behind the letters.
    object->transform().SetAsFirstSibling();
    auto* made = object->AddComponent<InputCaret>();
    // The link the caret's mesh is built through, and the one by which a copied field finds its
    // own caret again.
    made->field = this;
    caret = made;
    SyncCaretRect();
}

// Gives the caret the label's rectangle and transform. Its quads use positions from the label's
// layout, so any difference between the two would shift the caret against the letters.
void InputField::SyncCaretRect() {
    InputCaret* shownCaret = caret.Raw();
    Text* label = textRef.Raw();
    if (!shownCaret || !label) return;
    RectTransform* to = shownCaret->sceno().rectTransform();
    const RectTransform& from = label->rectTransform();
    if (!to) return;
    // Set only what differs, so that an unchanged caret leaves its transform clean.
    if (to->anchorMin() != from.anchorMin()) to->SetAnchorMin(from.anchorMin());
    if (to->anchorMax() != from.anchorMax()) to->SetAnchorMax(from.anchorMax());
    if (to->pivot() != from.pivot()) to->SetPivot(from.pivot());
    if (to->sizeDelta() != from.sizeDelta()) to->SetSizeDelta(from.sizeDelta());
    if (to->anchoredPosition3D() != from.anchoredPosition3D())
        to->SetAnchoredPosition3D(from.anchoredPosition3D());
    if (to->localRotation() != from.localRotation()) to->SetLocalRotation(from.localRotation());
    if (to->localScale() != from.localScale()) to->SetLocalScale(from.localScale());
}

// Text positions skip the composition; display positions count it. With a composition of length 2
// at 3, text 2 stays 2, while 3 becomes 5 and 4 becomes 6.
int InputField::TextToDisplay(int index) const {
    return index < compositionAt ? index : index + compositionLength;
}

// The way back: with the same composition, display 4 lies inside it and gives 3, 5 also gives 3,
// and 6 gives 4. The clamp keeps the result usable as a caret position.
int InputField::DisplayToText(int index) const {
    int at = index;
    if (compositionLength > 0 && index > compositionAt)
        at = index < compositionAt + compositionLength ? compositionAt : index - compositionLength;
    return std::clamp(at, 0, static_cast<int>(content.size()));
}

int InputField::CaretDisplay() const {
    // While composing, the caret follows the input method's cursor inside the composition, not the
    // text position where it was inserted.
    return compositionLength > 0 ? compositionAt + compositionCursor : focus;
}

// The one path by which text, caret and settings reach the screen. It builds the display string,
// has Window choose the part to show, lays that part out and marks the caret's mesh. The order
// matters, since later steps read positions and settings made by earlier ones.
void InputField::UpdateLabel() {
    Text* label = textRef.Raw();
    if (!label || !Owner() || !label->Owner()) return;
    ClampPositions();
    // What is shown: the text (masked for a password) with the composition at the caret.
    static const std::string none;
    const std::string& composing = focused ? Input::compositionString() : none;
    if (composing != shownComposition) shownComposition = composing;
    const bool masked = inputTypeValue == InputType::Password;
    const auto mask = static_cast<char32_t>(asteriskChar);
    std::u32string display;
    display.reserve(content.size() + 8);
    // Masking replaces characters one for one, so positions in the display still match those in
    // the text and the real text never reaches the label.
    for (const char32_t ch : content) display.push_back(masked ? mask : ch);
    compositionAt = focus;
    compositionLength = 0;
    compositionCursor = 0;
    if (!composing.empty()) {
        std::u32string composed;
        for (const char32_t ch : Decode(composing))
            if (ch != U'\n' && Allowed(ch)) composed.push_back(masked ? mask : ch);
        display.insert(static_cast<std::size_t>(focus), composed);
        compositionLength = static_cast<int>(composed.size());
        // Characters dropped from the composition can leave it shorter than the input method's
        // cursor expects, hence the clamp.
        compositionCursor = std::clamp(Input::compositionCursor(), 0, compositionLength);
    }
    // The placeholder goes as soon as composing begins, though the text itself is still empty.
    if (Graphic* hint = placeholderRef.Raw()) hint->SetEnabled(content.empty() && compositionLength == 0);
    Window(display, CaretDisplay());
    // Window has just set the range. From here on, positions in the visible part are display
    // positions less drawStart.
    shownChars.assign(display, static_cast<std::size_t>(drawStart),
                      static_cast<std::size_t>(drawEnd - drawStart));
    const std::string part = Encode(shownChars);
    label->SetText(part);
    // The field lays out the same string the label received, to know where its characters stand.
    // Without a font there is no layout, and the caret code draws nothing.
    if (shownSettings.font) shown.Populate(part, shownSettings);
    SyncCaretRect();
    if (InputCaret* shownCaret = caret.Raw()) shownCaret->SetVerticesDirty();
    PlaceCandidates();
}

// Sets drawStart and drawEnd to the part of the display that fits and holds the caret. It uses the
// label without a check, so the caller must have one.
void InputField::Window(const std::u32string& display, int caretAt) {
    Text& label = *textRef;
    const Rect rect = label.rectTransform().rect();
    laidSize = {rect.width, rect.height};
    shownSettings = label.GenerationSettings(laidSize);
    shownSettings.richText = false;
    const int n = static_cast<int>(display.size());
    // Unfocused, a field shows its start.
    const int at = focused ? std::clamp(caretAt, 0, n) : 0;
    // Starting from the previous range makes the text scroll only when the caret leaves it, not
    // with each move.
    int start = focused ? std::clamp(drawStart, 0, n) : 0;
    if (!shownSettings.font) {
        drawStart = 0;
        drawEnd = n;
        return;
    }
    TextGenerationSettings all = shownSettings;
    // With vertical overflow, lines below the rectangle are measured too; the ones that fit are
    // picked afterwards.
    all.verticalOverflow = VerticalWrapMode::Overflow;
    if (!multiLine()) {
        // One line: the widest run around the caret that fits, laid out from the whole line.
        all.horizontalOverflow = HorizontalWrapMode::Overflow;
        measure.Populate(Encode(display), all);
        const std::vector<UICharInfo>& chars = measure.characters();
        // Without one entry per character the positions cannot be trusted to match, so the whole
        // display is shown.
        if (static_cast<int>(chars.size()) != n) {
            drawStart = 0;
            drawEnd = n;
            return;
        }
        const float scale = shownSettings.scaleFactor > 0 ? shownSettings.scaleFactor : 1;
        // In whole pixels, as the text component breaks its lines.
        const float room = static_cast<float>(math::RoundToInt(rect.width * scale)) + 0.01f;
        // The left edge of character i. For i equal to n it is the right edge of the last
        // character, so a range may end at the end of the text.
        const auto x = [&](int i) {
            if (n == 0) return 0.0f;
            if (i < n) return chars[static_cast<std::size_t>(i)].cursorPos.x;
            return chars.back().cursorPos.x + chars.back().charWidth;
        };
        const auto fits = [&](int from, int to) { return (x(to) - x(from)) * scale <= room; };
        // The start follows the caret to the left, then moves right until the caret fits, and the
        // end grows into what room is left. With characters 10 wide, room for 50, 20 characters,
        // start 0 and caret 8, the start moves to 3 and the end stays at 8.
        if (at < start) start = at;
        while (start < at && !fits(start, at)) ++start;
        int end = at;
        while (end < n && fits(start, end + 1)) ++end;
        // Room left after the end shows more before the start.
        while (end == n && start > 0 && fits(start - 1, end)) --start;
        drawStart = start;
        drawEnd = end;
        return;
    }
    // Several lines: whole lines around the caret's that fit the rectangle's height.
    measure.Populate(Encode(display), all);
    const std::vector<UILineInfo>& lines = measure.lines();
    const int count = static_cast<int>(lines.size());
    const auto span = [&](int first, int last) {
        const UILineInfo& bottom = lines[static_cast<std::size_t>(last)];
        return lines[static_cast<std::size_t>(first)].topY - (bottom.topY - bottom.height);
    };
    const float room = rect.height + 0.01f;
    if (count == 0 || span(0, count - 1) <= room || static_cast<int>(measure.characters().size()) != n) {
        drawStart = 0;
        drawEnd = n;
        return;
    }
    const int caretLine = LineOf(lines, at);
    int first = LineOf(lines, start);
    if (caretLine < first) first = caretLine;
    int last = first;
    while (last + 1 < count && span(first, last + 1) <= room) ++last;
    if (caretLine > last) {
        last = caretLine;
        first = last;
        while (first > 0 && span(first - 1, last) <= room) --first;
    }
    while (last == count - 1 && first > 0 && span(first - 1, last) <= room) --first;
    drawStart = lines[static_cast<std::size_t>(first)].startCharIdx;
    drawEnd = last + 1 < count ? lines[static_cast<std::size_t>(last) + 1].startCharIdx : n;
}

// An empty line has no character to take an x from, so it comes from the alignment. The remainder
// picks the left, middle or right: at width 200 and pivot 0.5 these are -100, 0 and 100. This
// relies on the anchor values running three to a row.
float InputField::EmptyLineX() const {
    const float width = shownSettings.generationExtents.x;
    const int column = static_cast<int>(shownSettings.textAnchor) % 3;
    return -shownSettings.pivot.x * width + static_cast<float>(column) * width / 2;
}

// The x of a position on a given line of the visible part. The line is passed in because a wrapped
// line's end is also the next line's start: a selection needs the right edge of the one, not the
// left edge of the other.
float InputField::LineX(int line, int index) const {
    const std::vector<UICharInfo>& chars = shown.characters();
    const std::vector<UILineInfo>& lines = shown.lines();
    const int count = static_cast<int>(chars.size());
    const int from = lines[static_cast<std::size_t>(line)].startCharIdx;
    const int to = line + 1 < static_cast<int>(lines.size())
                       ? lines[static_cast<std::size_t>(line) + 1].startCharIdx
                       : count;
    if (index < to && index < count) return chars[static_cast<std::size_t>(index)].cursorPos.x;
    if (to <= from || to > count) return EmptyLineX();
    const UICharInfo& last = chars[static_cast<std::size_t>(to - 1)];
    // A line break stands where its line ends.
    if (static_cast<std::size_t>(to - 1) < shownChars.size() &&
        shownChars[static_cast<std::size_t>(to - 1)] == U'\n')
        return last.cursorPos.x;
    return last.cursorPos.x + last.charWidth;
}

// Needs at least one laid-out line; both callers check for that first. The width is held to 1 to 5
// units.
void InputField::CaretRect(int index, Vector2& low, Vector2& high) const {
    const std::vector<UILineInfo>& lines = shown.lines();
    const int line = LineOf(lines, index);
    const UILineInfo& info = lines[static_cast<std::size_t>(line)];
    const float x = LineX(line, index);
    const auto width = static_cast<float>(std::clamp(caretWidth, 1, 5));
    low = {x, info.topY - info.height};
    high = {x + width, info.topY};
}

void InputField::PopulateCaret(VertexHelper& helper) {
    Text* label = textRef.Raw();
    if (!focused || !label || !shownSettings.font) return;
    const std::vector<UILineInfo>& lines = shown.lines();
    const int count = static_cast<int>(shown.characters().size());
    // After a layout that does not match the visible characters, positions would point at the
    // wrong ones, so nothing is drawn.
    if (lines.empty() || count != static_cast<int>(shownChars.size())) return;
    if (!hasSelection() || compositionLength > 0) {
        Vector2 low, high;
        CaretRect(std::clamp(CaretDisplay() - drawStart, 0, count), low, high);
        Color color = customCaretColor ? caretColor : label->color();
        // A hidden caret keeps its quad, so that blinking only rewrites a colour.
        if (!caretVisible) color.a = 0;
        AddQuad(helper, low, high, color);
        return;
    }
    // Clamping cuts the selection to the visible part. With drawStart 10, five visible characters
    // and a selection from 8 to 12, the quads cover 0 to 2.
    const int from = std::clamp(TextToDisplay(std::min(anchor, focus)) - drawStart, 0, count);
    const int to = std::clamp(TextToDisplay(std::max(anchor, focus)) - drawStart, 0, count);
    for (int line = 0; line < static_cast<int>(lines.size()); ++line) {
        const int lineStart = lines[static_cast<std::size_t>(line)].startCharIdx;
        const int lineEnd = line + 1 < static_cast<int>(lines.size())
                                ? lines[static_cast<std::size_t>(line) + 1].startCharIdx
                                : count;
        const int a = std::max(from, lineStart), b = std::min(to, lineEnd);
        if (a >= b) continue;
        const float x0 = LineX(line, a), x1 = LineX(line, b);
        // A piece holding only a line break has no width, since a break starts and ends at the
        // same x; it gets no quad.
        if (x1 <= x0) continue;
        const UILineInfo& info = lines[static_cast<std::size_t>(line)];
        AddQuad(helper, {x0, info.topY - info.height}, {x1, info.topY}, selectionColor);
    }
}

// The caret position in the visible part nearest to a point in the label's space. It takes the
// first line whose bottom is not above the point, so a point over the text lands on the first line
// and one below it on the last.
int InputField::IndexAt(Vector2 local) const {
    const std::vector<UILineInfo>& lines = shown.lines();
    const std::vector<UICharInfo>& chars = shown.characters();
    const int count = static_cast<int>(chars.size());
    if (lines.empty() || count != static_cast<int>(shownChars.size())) return 0;
    int line = static_cast<int>(lines.size()) - 1;
    for (std::size_t l = 0; l < lines.size(); ++l)
        if (local.y >= lines[l].topY - lines[l].height) {
            line = static_cast<int>(l);
            break;
        }
    const int from = lines[static_cast<std::size_t>(line)].startCharIdx;
    const int to = line + 1 < static_cast<int>(lines.size())
                       ? lines[static_cast<std::size_t>(line) + 1].startCharIdx
                       : count;
    for (int k = from; k < to && k < count; ++k) {
        // Right of a line's text the caret goes before its break, because after it would be the
        // next line.
        if (shownChars[static_cast<std::size_t>(k)] == U'\n') return k;
        const UICharInfo& info = chars[static_cast<std::size_t>(k)];
        if (local.x < info.cursorPos.x + info.charWidth / 2) return k;
    }
    // Past the end of a wrapped line the caret stays on it.
    if (line + 1 < static_cast<int>(lines.size()) && to > from) return to - 1;
    return to;
}

// Turns a pointer position into a text position, and notes in dragOutside whether a drag there
// should go on scrolling. On failure the index is left untouched.
bool InputField::PointerIndex(const PointerEventData& data, int& index) {
    Text* label = textRef.Raw();
    if (!label) return false;
    Vector2 local;
    const RectTransform& rect = label->rectTransform();
    if (!RectTransformUtility::ScreenPointToLocalPointInRectangle(rect, data.position,
                                                                  data.pressEventCamera(), local))
        return false;
    const Rect area = rect.rect();
    // Held past an edge with more text beyond it, the drag goes on by itself (see LateUpdate).
    dragOutside = 0;
    if (multiLine()) {
        // Y grows upwards, so above the area means earlier text. The range is in display
        // positions, which is why the composition's length is added when looking for text after
        // it.
        if (local.y > area.yMax() && drawStart > 0) dragOutside = -1;
        if (local.y < area.yMin() && drawEnd < static_cast<int>(content.size()) + compositionLength)
            dragOutside = 1;
    } else {
        if (local.x < area.xMin() && drawStart > 0) dragOutside = -1;
        if (local.x > area.xMax() && drawEnd < static_cast<int>(content.size()) + compositionLength)
            dragOutside = 1;
    }
    index = DisplayToText(drawStart + IndexAt(local));
    return true;
}

// Tells the input system where the caret is on screen, so that the input method can place its
// candidates by it. Nothing is sent without focus, active text input or a matching layout.
void InputField::PlaceCandidates() {
    Text* label = textRef.Raw();
    if (!focused || !label || shown.lines().empty() || !Input::textInputActive()) return;
    const int count = static_cast<int>(shown.characters().size());
    if (count != static_cast<int>(shownChars.size())) return;
    Vector2 low, high;
    CaretRect(std::clamp(CaretDisplay() - drawStart, 0, count), low, high);
    const RectTransform& rect = label->rectTransform();
    const Canvas* owner = label->canvas();
    const Camera* eye = owner ? owner->EventCamera() : nullptr;
    const auto toScreen = [&](Vector2 local) {
        const Vector3 world = rect.TransformPoint(Vector3(local, 0));
        // An overlay canvas has no event camera; its world positions are used as screen positions
        // directly.
        return eye ? Vector2(eye->WorldToScreenPoint(world)) : Vector2(world);
    };
    const Vector2 a = toScreen(low), b = toScreen(high);
    // A rotated or mirrored label can swap the corners, so they are sorted to keep width and
    // height from going negative.
    const Vector2 from = glm::min(a, b), to = glm::max(a, b);
    Input::SetTextInputRect({from.x, from.y, to.x - from.x, to.y - from.y});
}

}  // namespace kiln::ui
