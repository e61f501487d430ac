// Short texts: the limits and results every parser relies on.
#include "base/ShortText.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

// The capacity counts the terminating NUL, so the default of 256 leaves room for 255 characters
// and longer input is cut without an error.
CShortText Make(std::string_view s, std::size_t capacity = CShortText::kDefaultCapacity)
{
    CShortText t(capacity);
    t.AssignText(s);
    return t;
}

TEST(ShortText, CutToCapacity)
{
    std::string long300(300, 'a');
    // Index 254 is the last character that fits, so finding 'z' at the end shows that exactly 255
    // characters are kept, neither one more nor one less.
    long300[254] = 'z';
    CShortText t;
    t.AssignText(long300.c_str());
    EXPECT_EQ(t.Length(), 255u);
    EXPECT_EQ(t.View().back(), 'z');
    EXPECT_EQ(t.CStr()[255], '\0');

    CShortText small(8);
    small.AssignText("abcdefghij");
    EXPECT_EQ(small.View(), "abcdefg");
    // The target's capacity decides, not the source's: of the 255 characters in t only seven
    // arrive.
    small.Assign(t);
    EXPECT_EQ(small.View(), "aaaaaaa");
    // Append cuts by the total length: two characters plus six would be eight, so the final 'h' is
    // dropped.
    small.AssignText("ab");
    small.Append("cdefgh");
    EXPECT_EQ(small.View(), "abcdefg");

    // A capacity of 1 holds only the terminator, so even one character is dropped.
    CShortText one(1);
    one.AssignChar('x');
    EXPECT_EQ(one.Length(), 0u);

    // Clear also puts the capacity back to the default; otherwise the next text would be cut to
    // seven characters again.
    small.Clear();
    EXPECT_EQ(small.Capacity(), 256u);
    small.AssignText(long300);
    EXPECT_EQ(small.Length(), 255u);

    t.AssignText(static_cast<const char*>(nullptr));
    EXPECT_EQ(t.Length(), 0u);
    t.AssignChar('\0'); // counted: a NUL is a character
    EXPECT_EQ(t.Length(), 1u);
}

TEST(ShortText, Numbers)
{
    struct Case
    {
        const char* text;
        std::int32_t value;
    };
    // Parsing skips leading blanks, takes one sign and stops at the first character that is not a
    // digit. Values out of range are held at the nearest limit instead of wrapping: 2147483648
    // gives 2147483647.
    const Case cases[] = {
        {"42", 42},
        {"  -17xyz", -17},
        {"+8", 8},
        {"", 0},
        {"abc", 0},
        {"\t12 34", 12},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", INT32_MIN},
        {"-99999999999", INT32_MIN},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Make(c.text).ToNumber(), c.value) << c.text;

    CShortText t;
    for (std::int32_t n : {0, -1, 123456, INT32_MIN, INT32_MAX}) {
        t.AssignNumber(n);
        EXPECT_EQ(t.View(), std::to_string(n));
        EXPECT_EQ(t.ToNumber(), n);
    }
}

TEST(ShortText, Compare)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };
    // Length decides first, so "z" sorts before "aa"; only texts of equal length are compared by
    // character. Characters count as unsigned, which puts "\xff" after "a".
    const Case cases[] = {
        {"z", "aa", -1}, {"aa", "z", 1}, {"abc", "abc", 0}, {"abd", "abc", 1},
        {"", "a", -1},   {"", "", 0},    {"\xff", "a", 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CShortText::Compare(Make(c.a), Make(c.b)), c.expected) << c.a << " vs " << c.b;
}

TEST(ShortText, Find)
{
    const std::string data = "%%BeginData rest %%BeginData";
    struct Case
    {
        const char* pattern;
        std::size_t start;
        std::size_t expected;
    };
    // Near SIZE_MAX a bounds check written as start + length would pass wrongly: SIZE_MAX + 4
    // wraps to 3, which is less than the 28 characters of data.
    const Case cases[] = {
        {"%%BeginData", 0, 0},  // start 0 is always "not found"
        {"%%BeginData", 1, 17}, // the occurrence at 0 is not seen from 1
        {"%%BeginData", 17, 17},
        {"%%BeginData", 18, 0},
        {"rest", 1, 12},
        {"absent", 1, 0},
        {"a", 27, 27},         // the very last character
        {"a", 28, 0},          // start past the data
        {"rest", SIZE_MAX, 0}, // so far past it that start + length wraps round
        {"rest", SIZE_MAX - 2, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CShortText::Find(Make(c.pattern), data.data(), data.size(), c.start), c.expected)
            << c.pattern << " from " << c.start;
    EXPECT_EQ(CShortText::Find(Make("longer"), "long", 4, 1), 0u);
}

TEST(ShortText, TextLengthAndBuiltInList)
{
    std::string long300(300, 'q');
    EXPECT_EQ(CShortText::TextLength(long300.c_str()), 255u);
    EXPECT_EQ(CShortText::TextLength("abc"), 3u);
    EXPECT_EQ(CShortText::TextLength(nullptr), 0u);

    EXPECT_EQ(CShortText::GetListText(CShortText::kListJobList, CShortText::kItemBeginData).View(),
              "%%BeginData");
    // Items count from 1, and an index or list that does not exist gives an empty text.
    EXPECT_EQ(CShortText::GetListText(1001, 2).Length(), 0u);
    EXPECT_EQ(CShortText::GetListText(1001, 0).Length(), 0u);
    EXPECT_EQ(CShortText::GetListText(1001, -1).Length(), 0u);
    EXPECT_EQ(CShortText::GetListText(1002, 1).Length(), 0u);

    // This form writes into the caller's text and keeps its capacity, so six leaves five
    // characters. A missing item must empty the text, or the previous result would pass for the
    // answer.
    CShortText cut(6);
    cut.AssignText("stale");
    CShortText::GetListText(1001, 1, cut);
    EXPECT_EQ(cut.View(), "%%Beg");
    CShortText::GetListText(1001, 9, cut);
    EXPECT_EQ(cut.Length(), 0u);
}

} // namespace
} // namespace kestrel
