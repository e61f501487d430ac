// The report list's shortening rule over a measure of its own: every
// character 7 pixels wide except "W" (12), "..." 9 pixels. A text that fits
// exactly is left alone; one pixel less cuts it.
#include "views/ReportList.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

constexpr int kMark = 9;

int Width(std::string_view text)
{
    int w = 0;
    for (char c : text)
        w += c == 'W' ? 12 : 7;
    return w;
}

std::string Shorten(const std::string& text, int width, int offset)
{
    const ShortenedText s = ShortenForColumn(text.size(), width, offset, kMark, [&](std::size_t n) {
        return Width(std::string_view(text).substr(0, n));
    });
    return s.shortened ? text.substr(0, s.keep) + std::string(kShortenedMark) : text.substr(0, s.keep);
}

TEST(ReportListShortening, AtTheExactFitAndAroundIt)
{
    struct Case
    {
        const char* text;
        int width, offset;
        const char* expected;
    };
    const Case cases[] = {
        // "abcdef" is 42 wide: with offset 12 it fits a column of 54 exactly.
        {"abcdef", 54, kOtherColumnTextOffset, "abcdef"},
        {"abcdef", 53, kOtherColumnTextOffset, "abcd..."}, // 28 + 9 + 12 = 49 fits, 35 + 9 + 12 = 56 does not
        {"abcdef", 56, kOtherColumnTextOffset, "abcdef"},
        // The first column's offset of 4: 42 + 4 = 46.
        {"abcdef", 46, kFirstColumnTextOffset, "abcdef"},
        {"abcdef", 45, kFirstColumnTextOffset, "abcd..."}, // 28 + 9 + 4 = 41; 35 + 9 + 4 = 48
        // The cut itself at its exact fit: 35 + 9 + 12 = 56 keeps five characters.
        {"abcdefgh", 56, kOtherColumnTextOffset, "abcde..."},
        {"abcdefgh", 55, kOtherColumnTextOffset, "abcd..."},
        // Wide characters are measured as they are.
        {"WWWW", 40, kFirstColumnTextOffset, "WW..."},
        // Nothing fits: the first character and "..." all the same.
        {"abcdef", 5, kOtherColumnTextOffset, "a..."},
        {"ab", 5, kOtherColumnTextOffset, "a..."},
        {"a", 5, kOtherColumnTextOffset, "a..."},
        // An empty text is used as it is, whatever the width.
        {"", 0, kOtherColumnTextOffset, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shorten(c.text, c.width, c.offset), c.expected) << c.text << " in " << c.width;
}

TEST(ReportListShortening, ReportsWhetherItCut)
{
    const std::string text = "12345";
    auto measure = [&](std::size_t n) { return static_cast<int>(n) * 7; };
    EXPECT_FALSE(ShortenForColumn(text.size(), 47, kOtherColumnTextOffset, kMark, measure).shortened);
    const ShortenedText cut = ShortenForColumn(text.size(), 46, kOtherColumnTextOffset, kMark, measure);
    EXPECT_TRUE(cut.shortened);
    EXPECT_EQ(cut.keep, 3u);
}

} // namespace
} // namespace kestrel
