/*
 * Checks how JSON trees are read from bytes and from text, written out as Lua tables, and queried
 * through helpers that fall back to defaults. The byte builders at the top nest into one another,
 * so a test composes a valid binary document and then reads it back or damages chosen bytes of it.
 * Malformed input has to surface as a JsonError, whereas a field of the wrong type or a missing
 * file yields a default or nothing. The file test makes its own folder and log subscription and
 * removes both again.
 */
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "kiln/core/log_stream.h"
#include "services/json/json_binary_helper.h"
#include "services/json/json_helper.h"

namespace hbr {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Byte builders for binary documents: a document wraps its elements with the length and end byte.
void Int32(Bytes& out, std::int32_t value) {
    // Shifting the unsigned form gives a negative value its plain bit pattern. The lowest byte
    // goes first, so 15 becomes 15, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * i)));
}
Bytes Document(const Bytes& elements) {
    Bytes out;
    // The length counts itself and the end byte: 10 bytes of elements give 4 + 10 + 1 = 15.
    Int32(out, static_cast<std::int32_t>(elements.size() + 5));
    out.insert(out.end(), elements.begin(), elements.end());
    out.push_back(0);
    return out;
}
// The key carries no length and ends at its zero byte, so a key passed here must not contain one.
// The value is appended as it is and must already have the form that the tag calls for.
Bytes Element(std::uint8_t tag, const std::string& key, const Bytes& value) {
    Bytes out{tag};
    out.insert(out.end(), key.begin(), key.end());
    out.push_back(0);
    out.insert(out.end(), value.begin(), value.end());
    return out;
}
Bytes String(const std::string& text) {
    Bytes out;
    // The stored length takes in the closing zero, so "hi" is written with length 3.
    Int32(out, static_cast<std::int32_t>(text.size() + 1));
    out.insert(out.end(), text.begin(), text.end());
    out.push_back(0);
    return out;
}
// The left side is taken by value and grown as a private copy, which lets sibling elements be
// chained inside one Document call.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Turns only a JsonError into text. Any other exception passes through and fails the test, so
// comparing the result with "no error" also checks the exception's type.
std::string ErrorOf(const Bytes& bytes) {
    try {
        JsonBinaryHelper::FromBytes(bytes, false);
    } catch (const JsonError& error) {
        return error.what();
    }
    return "no error";
}

TEST(JsonBinary, ReadsDocumentsArraysAndValues) {
    // The smallest document holds just its length, 5, and the end byte. The same bytes read as an
    // object or as an array, so the second argument decides the kind of the root.
    const Bytes empty{5, 0, 0, 0, 0};
    EXPECT_TRUE(JsonBinaryHelper::FromBytes(empty, false).IsObject());
    EXPECT_TRUE(JsonBinaryHelper::FromBytes(empty, true).IsArray());

    const Bytes hi = Document(Element(2, "a", String("hi")));
    // Spelled out by hand so that builders and reader cannot agree on a wrong layout. The string's
    // length starts at index 7, after four length bytes, the tag, the key and its zero; the
    // damaged copies in the next test depend on that.
    EXPECT_EQ(hi, (Bytes{15, 0, 0, 0, 2, 'a', 0, 3, 0, 0, 0, 'h', 'i', 0, 0}));
    const JsonNode object = JsonBinaryHelper::FromBytes(hi, false);
    ASSERT_NE(object.Field("a"), nullptr);
    EXPECT_EQ(object.Field("a")->Text(), "hi");

    Bytes half;
    Int32(half, 0x3f000000);  // 0.5f
    // Covers five tags: 4 is an array, 8 a one-byte bool, 1 a four-byte float (BSON has an
    // eight-byte double there), 3 an object and 2 a string. The last element has both an empty key
    // and an empty text, which must still be found.
    const Bytes mixed =
        Document(Element(4, "list", Document(Element(8, "0", {1}) + Element(1, "1", half))) +
                 Element(3, "inner", Document(Element(8, "no", {0}))) + Element(2, "", String("")));
    const JsonNode node = JsonBinaryHelper::FromBytes(mixed, false);
    const JsonNode* list = node.Field("list");
    ASSERT_TRUE(list && list->IsArray());
    ASSERT_EQ(list->Count(), 2u);
    EXPECT_TRUE((*list)[0].AsBool());
    EXPECT_EQ((*list)[1].AsNumber(), 0.5f);
    ASSERT_TRUE(node.Field("inner") && node.Field("inner")->IsObject());
    EXPECT_EQ(node.Field("inner")->Field("no")->Kind(), JsonKind::Bool);
    EXPECT_FALSE(node.Field("inner")->Field("no")->AsBool());
    EXPECT_EQ(node.Field("")->Text(), "");

    // Built from an iterator range because the bytes contain zeros, where a C string would end.
    auto stream = std::make_unique<std::istringstream>(std::string(mixed.begin(), mixed.end()));
    EXPECT_EQ(JsonBinaryHelper::FromStream(std::move(stream), false).Field("list")->Count(), 2u);
}

TEST(JsonBinary, RejectsBadTagsLyingLengthsAndEndlessNesting) {
    EXPECT_EQ(ErrorOf(Document(Element(5, "k", {}))), "JsonBinary格式解析错误:5 / 5");

    const Bytes hi = Document(Element(2, "a", String("hi")));
    Bytes longDocument = hi;
    longDocument[0] = 200;  // The document claims more bytes than there are.
    Bytes longString = hi;
    longString[7] = 100;  // So does the string.
    Bytes noTerminator = Document(Element(2, "a", String("hi")));
    noTerminator.resize(6);  // Cut inside the key.
    Bytes shortLength = hi;
    // 4 is below the 5 bytes that the length and the end byte take up by themselves.
    shortLength[0] = 4;
    Bytes negative = hi;
    // Four 0xff bytes make the string length -1, which must not pass as a small or a huge size.
    negative[7] = 0xff, negative[8] = 0xff, negative[9] = 0xff, negative[10] = 0xff;
    // The extra case, two bytes long, ends inside the document's own length field.
    for (const Bytes& bad : {longDocument, longString, noTerminator, shortLength, negative, Bytes{1, 0}})
        EXPECT_NE(ErrorOf(bad), "no error");

    Bytes deep = Document({});
    // Each wrap adds 7 bytes and a correct length, so the 7005 bytes are well formed and depth is
    // the one thing left to object to. The 100 levels further down must still be read, which puts
    // the limit between the two.
    for (int i = 0; i < 1000; ++i) deep = Document(Element(3, "", deep));
    EXPECT_NE(ErrorOf(deep).find("nest"), std::string::npos);
    Bytes fine = Document({});
    for (int i = 0; i < 100; ++i) fine = Document(Element(4, "", fine));
    EXPECT_NO_THROW(JsonBinaryHelper::FromBytes(fine, false));

    auto cut = std::make_unique<std::istringstream>(std::string(longDocument.begin(), longDocument.end()));
    EXPECT_THROW(JsonBinaryHelper::FromStream(std::move(cut), false), JsonError);
}

TEST(JsonBinary, WritesLuaTableSource) {
    JsonNode node = JsonNode::Object();
    node.AddField("t", JsonNode::Bool(true));
    JsonNode list = JsonNode::Array();
    list.Add(JsonNode::Number(1));
    list.Add(JsonNode::Number(2));
    node.AddField("l", std::move(list));
    // Items of a list carry no index, each level adds a tab, and the last entry keeps its comma.
    EXPECT_EQ(JsonBinaryHelper::ToLuaString(node), "{\n\t['t']=true,\n\t['l']={\n\t\t1,\n\t\t2,\n\t},\n}");

    JsonNode values = JsonNode::Object();
    values.AddField("it's", JsonNode::String("a\\b'c\nd"));
    values.AddField("n", JsonNode());
    // AddField keeps repeated keys, so all six numbers appear under "f". Numbers get seven
    // significant digits: 1234567 fits and stays plain, while 12345678 is rounded to 1.234568E+07.
    for (float number : {0.5f, 1e10f, 1234567.0f, 12345678.0f, -0.25f, 1e-5f})
        values.AddField("f", JsonNode::Number(number));
    values.AddField("e", JsonNode::Object());
    EXPECT_EQ(JsonBinaryHelper::ToLuaString(values),
              "{\n\t['it\\'s']='a\\\\b\\'c\\nd',\n\t['n']=nil,\n\t['f']=0.5,\n\t['f']=1E+10,\n"
              "\t['f']=1234567,\n\t['f']=1.234568E+07,\n\t['f']=-0.25,\n\t['f']=1E-05,\n\t['e']={\n\t},\n}");
    // An array may be nested, as above, but is refused as the root.
    EXPECT_THROW(JsonBinaryHelper::ToLuaString(JsonNode::Array()), std::invalid_argument);
}

TEST(JsonNode, ParsesTextKeepingKeyOrderAndBoundsNesting) {
    const JsonNode node = JsonNode::Parse(R"({"b": 1, "a": [true, null, "x", 2.5], "b": 3})");
    ASSERT_EQ(node.Count(), 3u);
    EXPECT_EQ(node.Key(0), "b");
    EXPECT_EQ(node.Key(1), "a");
    EXPECT_EQ(node.Field("b")->AsNumber(), 1.0f);  // The first of a repeated key.
    const JsonNode& list = *node.Field("a");
    EXPECT_EQ(list[1].Kind(), JsonKind::Null);
    EXPECT_EQ(list[3].AsNumber(), 2.5f);
    EXPECT_THROW(JsonNode::Parse("{\"a\": }"), JsonError);
    // The brackets balance, so the depth alone must cause the error, and it must come before the
    // recursion could exhaust the stack.
    EXPECT_THROW(JsonNode::Parse(std::string(100000, '[') + std::string(100000, ']')), JsonError);
}

TEST(JSONHelper, FieldReadersTakeAnythingUnexpectedAsTheDefault) {
    const JsonNode json = JsonNode::Parse(
        R"({"s": "12", "x": "12x", "n": 12, "f": 2.9, "m": -2.9, "b": true, "t": "text", "big": "4294967295",
            "neg": "-7", "blank": " 8 "})");
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "s", -1), 12);
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "x", -1), -1);
    // The Str readers accept numbers held as text; a real JSON number gives the default.
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "n", -1), -1);
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "neg", 0), -7);
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "blank", 0), 8);
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "big", -1), -1);  // Out of range.
    EXPECT_EQ(JSONHelper::GetFieldStrUint(json, "big", 0), 4294967295u);
    // A negative text gives the default instead of wrapping round to 4294967289.
    EXPECT_EQ(JSONHelper::GetFieldStrUint(json, "neg", 3), 3u);
    EXPECT_EQ(JSONHelper::GetFieldIntSafe(json, "f", 0), 2);
    // The fraction is cut off towards zero; rounding down would give -3.
    EXPECT_EQ(JSONHelper::GetFieldIntSafe(json, "m", 0), -2);
    EXPECT_EQ(JSONHelper::GetFieldIntSafe(json, "s", 5), 5);
    EXPECT_EQ(JSONHelper::GetFieldFloatSafe(json, "f", 0), 2.9f);
    // The number has passed through a float, so the double is the widened 2.9f, about 2.9000001,
    // and not 2.9.
    EXPECT_EQ(JSONHelper::GetFieldDoubleSafe(json, "f", 0), static_cast<double>(2.9f));
    EXPECT_EQ(JSONHelper::GetFieldFloatSafe(json, "missing", 1.5f), 1.5f);
    EXPECT_TRUE(JSONHelper::GetFieldBoolSafe(json, "b", false));
    EXPECT_FALSE(JSONHelper::GetFieldBoolSafe(json, "n", false));
    EXPECT_EQ(JSONHelper::GetFieldStringSafe(json, "t", "d"), "text");
    EXPECT_EQ(JSONHelper::GetFieldStringSafe(json, "n", "d"), "d");
    EXPECT_EQ(JSONHelper::GetFieldStringSafe(JsonNode::Array(), "t", "d"), "d");

    std::string text = "old";
    // A failed try still writes its output: the old text is cleared, and the numbers further down
    // become 0.
    EXPECT_FALSE(JSONHelper::TryGetField(json, "n", text));
    EXPECT_EQ(text, "");
    int number = 9;
    EXPECT_TRUE(JSONHelper::TryGetField(json, "m", number));
    EXPECT_EQ(number, -2);
    EXPECT_FALSE(JSONHelper::TryGetField(json, "t", number));
    EXPECT_EQ(number, 0);
    const JsonNode* field = nullptr;
    EXPECT_TRUE(JSONHelper::TryGetField(json, "b", field));
    EXPECT_EQ(field->Kind(), JsonKind::Bool);
    std::int32_t signedNumber = 4;
    EXPECT_FALSE(JSONHelper::TryGetFieldStrInt(json, "x", signedNumber));
    EXPECT_EQ(signedNumber, 0);
}

TEST(JSONHelper, KeepsIntegersExactAsTextsAndFillsListsFromArrays) {
    JsonNode json = JsonNode::Object();
    // Written as a difference because 2147483648 does not fit an int, so the literal could not be
    // negated as one. Text keeps such values exact, where a float would turn 4294967295 into
    // 4294967296.
    JSONHelper::AddFieldStrInt(json, "i", -2147483647 - 1);
    JSONHelper::AddFieldStrUint(json, "u", 4294967295u);
    EXPECT_EQ(json.Field("i")->Text(), "-2147483648");
    EXPECT_EQ(JSONHelper::GetFieldStrInt(json, "i", 0), -2147483647 - 1);
    EXPECT_EQ(JSONHelper::GetFieldStrUint(json, "u", 0), 4294967295u);

    // ListFromJson fills its items through this member. The empty object in the list shows that an
    // item without the field is kept, with the default name.
    struct Record {
        std::string name;
        void FromJson(const JsonNode& node) { name = JSONHelper::GetFieldStringSafe(node, "name", "?"); }
    };
    std::vector<Record> records;
    JSONHelper::ListFromJson(JsonNode::Parse(R"([{"name": "a"}, {}, {"name": "c"}])"), records);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[1].name, "?");
    EXPECT_EQ(records[2].name, "c");
    // A node that is not an array leaves the list as it was.
    JSONHelper::ListFromJson(JsonNode(), records);
    EXPECT_EQ(records.size(), 3u);
}

TEST(JSONHelper, LoadFromFileGivesNoneForMissingOrBadFilesAndLogsOnlyTheBadOne) {
    // The process id keeps test runs that happen at the same time out of each other's folder.
    const auto folder = std::filesystem::temp_directory_path() / ("hbr_json_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // The temporary stream is flushed and closed at the end of the statement, so the load below
    // sees the whole text.
    std::ofstream(folder / "good.json") << R"({"a": "b"})";
    std::ofstream(folder / "bad.json") << R"({"a": )";
    int errors = 0;
    // The callback refers to the local counter, so it has to be unsubscribed before this test
    // returns.
    const int key = kiln::debug::Subscribe([&](std::string_view, std::string_view, kiln::LogType type) {
        if (type == kiln::LogType::Error) ++errors;
    });
    const auto good = JSONHelper::LoadFromFile(folder / "good.json");
    EXPECT_FALSE(JSONHelper::LoadFromFile(folder / "missing.json"));
    EXPECT_EQ(errors, 0);
    EXPECT_FALSE(JSONHelper::LoadFromFile(folder / "bad.json"));
    EXPECT_EQ(errors, 1);
    kiln::debug::Unsubscribe(key);
    std::filesystem::remove_all(folder);
    // Asserted after the cleanup, since a failed ASSERT returns at once and would leave the folder
    // behind.
    ASSERT_TRUE(good);
    EXPECT_EQ(good->Field("a")->Text(), "b");
}

}  // namespace
}  // namespace hbr
