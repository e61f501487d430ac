// What kestrel prints: JSON that stays valid whatever the server sends, and
// aligned text that no job title can use to move the terminal's cursor.
#include "cli/CliOutput.h"

#include <gtest/gtest.h>

namespace kestrel::cli {
namespace {

TEST(CliOutput, JsonStringsEscapeEverythingJsonCannotHold)
{
    struct Case
    {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"plain", "\"plain\""},
        {"a\"b\\c", "\"a\\\"b\\\\c\""},
        {"line\nfeed\r\ttab", "\"line\\nfeed\\r\\ttab\""},
        {std::string("nul\0esc\x1b", 8), "\"nul\\u0000esc\\u001b\""},
        {"del\x7f", "\"del\\u007f\""},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8", "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x96\xa8\""},
        // Not UTF-8: a stray byte, a cut sequence, an overlong form, a surrogate.
        {"x\xff", "\"x\\ufffd\""},
        {"\xe2\x82", "\"\\ufffd\\ufffd\""},
        {"\xc0\xaf", "\"\\ufffd\\ufffd\""},
        {"\xed\xa0\x80", "\"\\ufffd\\ufffd\\ufffd\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JsonString(c.in), c.out);
}

TEST(CliOutput, JsonWriterSeparatesMembersAndElements)
{
    CJsonWriter j;
    j.BeginObject().Field("a", std::int64_t{1}).Field("b", "x").Key("list").BeginArray();
    j.BeginObject().Field("t", true).EndObject().BeginObject().EndObject().Null().Number(-5);
    j.EndArray().Field("last", false).EndObject();
    EXPECT_EQ(j.Text(), R"({"a":1,"b":"x","list":[{"t":true},{},null,-5],"last":false})");

    CJsonWriter empty;
    empty.BeginArray().EndArray();
    EXPECT_EQ(empty.Text(), "[]");
}

TEST(CliOutput, TextTablesAlignByCharactersAndShowNoControls)
{
    const std::string table = AlignedTable(
        {{"Job", "Name", "Size"}, {"1", "caf\xc3\xa9", "12"}, {"100", "x", ""}}, {true, false, true});
    EXPECT_EQ(table, "Job  Name  Size\n"
                     "  1  caf\xc3\xa9    12\n"
                     "100  x\n");
    EXPECT_EQ(Printable("a\tb\nc\x1b[2Jd"), "a b c [2Jd");
    // C1 controls (U+009B is a one-character CSI) and bytes that are no UTF-8.
    EXPECT_EQ(Printable("x\xc2\x9by\xff"), "x y?");
    EXPECT_EQ(DisplayWidth("\xe2\x82\xac\xe2\x82\xac"), 2u);
}

} // namespace
} // namespace kestrel::cli
