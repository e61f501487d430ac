// The checked formatter: a conversion that does not match its argument
// returns the format unchanged.
#include "base/CheckedFormat.h"

#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

using K = FormatArg::Kind;

// Each row carries its call as a function because the braced argument list differs in length and
// types from row to row. The loop hands the row's own format to run, so the text is written once
// and also serves as the expected result of a mismatch.
struct FormatCase
{
    const char* format;
    std::function<std::string(const char*)> run;
    std::string expected; // "=" means: the format unchanged
};

TEST(CheckedFormat, Table)
{
    // The lambdas that use this string capture it by reference, so it has to outlive the loop that
    // runs them.
    const std::string s7 = "abcdefg";
    const FormatCase cases[] = {
        {"plain", [](const char* f) { return FormatChecked(f, {}); }, "plain"},
        {"100%% sure", [](const char* f) { return FormatChecked(f, {}); }, "100% sure"},
        {"%s/%s",
         [](const char* f) {
             return FormatChecked(f, {"a", std::string("b")});
         },
         "a/b"},
        {"[%5s|%-5s|%.3s]",
         [&](const char* f) {
             // Width pads and precision cuts: "ab" gets three spaces before it, "cd" three after
             // it, and the seven characters of s7 are cut to "abc".
             return FormatChecked(f, {"ab", "cd", s7});
         },
         "[   ab|cd   |abc]"},
        {"%.2s", [&](const char* f) { return FormatChecked(f, {std::string_view(s7).substr(1, 4)}); }, "bc"},
        {"%d %i %u",
         [](const char* f) {
             return FormatChecked(f, {-5, 7, 9u});
         },
         "-5 7 9"},
        {"%05d|%-4d|%+d|% d",
         [](const char* f) {
             // One value under four flags, so only the flag changes the text: zeros up to width 5,
             // left-justified in width 4, a forced sign, and a space where the plus would stand.
             return FormatChecked(f, {42, 42, 42, 42});
         },
         "00042|42  |+42| 42"},
        {"%.3d", [](const char* f) { return FormatChecked(f, {7}); }, "007"},
        {"%ld %lld %hd %zu",
         [](const char* f) {
             // Plain int arguments go with l, ll, h and z, so the length modifier need not name
             // the argument's C++ type. The later rows show values handled at 64 bits: -1 under %u
             // prints 2^64 - 1, and 5000000000 under %d is not truncated.
             return FormatChecked(f, {5, -6, 7, 8});
         },
         "5 -6 7 8"},
        {"%08u", [](const char* f) { return FormatChecked(f, {1234u}); }, "00001234"},
        {"%x %X %#o",
         [](const char* f) {
             // Hexadecimal takes signed and unsigned arguments alike. The # flag adds the leading
             // zero: 8 is 10 in octal, hence "010".
             return FormatChecked(f, {255, 255u, 8});
         },
         "ff FF 010"},
        {"%u", [](const char* f) { return FormatChecked(f, {-1}); }, "18446744073709551615"},
        {"%d", [](const char* f) { return FormatChecked(f, {5000000000LL}); }, "5000000000"},
        {"%c%c|%3c",
         [](const char* f) {
             // %c accepts an integer as a character code, and 107 is 'k' in ASCII. The reverse
             // does not hold: a char given to %d is a mismatch further down.
             return FormatChecked(f, {'o', 107, 'x'});
         },
         "ok|  x"},
        {"%.2f %e %g",
         [](const char* f) {
             return FormatChecked(f, {3.14159, 1500.0, 0.5});
         },
         "3.14 1.500000e+03 0.5"},
        {"%lf", [](const char* f) { return FormatChecked(f, {2.5}); }, "2.500000"},
        {"%8.3f|", [](const char* f) { return FormatChecked(f, {-1.0}); }, "  -1.000|"},
        // Mismatches: the format comes back as it stands.
        {"%s", [](const char* f) { return FormatChecked(f, {5}); }, "="},
        {"%d", [](const char* f) { return FormatChecked(f, {"five"}); }, "="},
        {"%d", [](const char* f) { return FormatChecked(f, {2.0}); }, "="},
        {"%f", [](const char* f) { return FormatChecked(f, {2}); }, "="},
        {"%d", [](const char* f) { return FormatChecked(f, {'c'}); }, "="},
        {"%s %s", [](const char* f) { return FormatChecked(f, {"one"}); }, "="},
        {"%s",
         [](const char* f) {
             // A surplus argument is a mismatch just as a lacking one is, so the counts have to
             // agree exactly.
             return FormatChecked(f, {"one", "two"});
         },
         "="},
        {"no conversion", [](const char* f) { return FormatChecked(f, {1}); }, "="},
        {"%n", [](const char* f) { return FormatChecked(f, {1}); }, "="},
        {"%p", [](const char* f) { return FormatChecked(f, {1}); }, "="},
        {"%*d",
         [](const char* f) {
             // printf would read these two integers as width 3 and value 4; here a width taken
             // from the arguments is refused even though they would fit.
             return FormatChecked(f, {3, 4});
         },
         "="},
        {"%.*s",
         [](const char* f) {
             // The same goes for a precision taken from the arguments.
             return FormatChecked(f, {3, "abc"});
         },
         "="},
        {"%ls", [](const char* f) { return FormatChecked(f, {"abc"}); }, "="},
        {"%Lf", [](const char* f) { return FormatChecked(f, {1.0}); }, "="},
        {"%jd", [](const char* f) { return FormatChecked(f, {1}); }, "="},
        {"%q", [](const char* f) { return FormatChecked(f, {1}); }, "="},
        {"100%", [](const char* f) { return FormatChecked(f, {}); }, "="},
        {"%5%", [](const char* f) { return FormatChecked(f, {}); }, "="},
        {"%99999d", [](const char* f) { return FormatChecked(f, {1}); }, "="},
    };
    for (const auto& c : cases) {
        std::string want = c.expected == "=" ? std::string(c.format) : c.expected;
        EXPECT_EQ(c.run(c.format), want) << c.format;
    }
}

TEST(CheckedFormat, NoTerminatorNeededAndNulInText)
{
    // A view into a longer buffer prints only its own characters.
    std::string_view part = std::string_view("path/rest").substr(0, 4);
    // In the buffer "/rest" follows directly, so reading on to the terminator would give
    // "<path/rest>".
    EXPECT_EQ(FormatChecked("<%s>", {part}), "<path>");
    EXPECT_EQ(FormatChecked("%d%%", {50}), "50%");
    // The format may be a view without a terminator as well.
    std::string_view fmt = std::string_view("%d!garbage").substr(0, 3);
    // The view ends after "%d!", so "garbage" must not reach the output.
    EXPECT_EQ(FormatChecked(fmt, {1}), "1!");
}

// FormatMatches judges a format by argument kinds alone, without values, so a format can be
// checked before there is anything to print.
TEST(CheckedFormat, MatchesKinds)
{
    EXPECT_TRUE(FormatMatches("/orvellia/config/server.%s", {K::String}));
    EXPECT_TRUE(FormatMatches("/orvellia/tintwise/%s/%s", {K::String, K::String}));
    EXPECT_TRUE(FormatMatches("%08u.prt", {K::UInt}));
    // A signed kind satisfies %u, in line with the table's row that prints -1 through it.
    EXPECT_TRUE(FormatMatches("%08u.prt", {K::Int}));
    EXPECT_TRUE(FormatMatches("%c", {K::Char}));
    EXPECT_TRUE(FormatMatches("%c", {K::Int}));
    // "%%" consumes no argument, so the empty list matches.
    EXPECT_TRUE(FormatMatches("%%BeginData", {}));
    // %c takes Char and Int but not UInt, unlike the integer conversions, which take either
    // signedness.
    EXPECT_FALSE(FormatMatches("%c", {K::UInt}));
    EXPECT_FALSE(FormatMatches("%s", {}));
    EXPECT_FALSE(FormatMatches("%s", {K::Int}));
    EXPECT_FALSE(FormatMatches("%s %d", {K::String}));
    EXPECT_FALSE(FormatMatches("%n", {K::Int}));
}

} // namespace
} // namespace kestrel
