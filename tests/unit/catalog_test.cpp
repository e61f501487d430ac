// The message catalog: file grammar, limits, growth and lookup.
#include "base/MessageCatalog.h"
#include "support/SimProcess.h"

#include <climits>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kestrel {
namespace {

// A missing entry becomes nullopt and an empty text becomes "", so the two compare as different.
// Comparing the raw pointers from GetText would compare addresses, not characters.
std::optional<std::string> Text(const CMessageCatalog& c, int s, int i)
{
    const char* t = c.GetText(s, i);
    return t ? std::optional<std::string>(t) : std::nullopt;
}

// One row of the grammar table. In expected, nullopt means GetText returns null, while "" means
// the entry exists and its text is empty, as for "1 =". A row for a refused line asks for the
// entry that a wrong reading would create: 65537 cut to 16 bits is 1, so that row looks up entry 1
// and wants none.
struct GrammarCase
{
    const char* name;
    const char* file;
    int section;
    int entry;
    std::optional<std::string> expected;
};

// Each case parses one file and looks up one entry.
const GrammarCase kGrammar[] = {
    {"header case-insensitive", "[errormessages]\n3 = x\n", kSecErrorMessages, 3, "x"},
    {"header ended by blank", "[ Files junk\n2=f\n", kSecFiles, 2, "f"},
    {"trailing blanks kept", "[Files]\n12 = word  \n", kSecFiles, 12, "word  "},
    {"blanks after = skipped, tabs too", "[Files]\n1 =\t  a = b\n", kSecFiles, 1, "a = b"},
    {"leading blanks of line skipped", "[Files]\n  \t7=x\n", kSecFiles, 7, "x"},
    {"escapes", "[Files]\n1 = a\\tb\\\\c\\cd\\n\\r\\\n", kSecFiles, 1, "a\tb\\ccd\n\r"},
    {"empty text", "[Files]\n1 =\n", kSecFiles, 1, ""},
    {"entry before any header ignored", "1 = x\n[Files]\n2 = y\n", kSecFiles, 1, std::nullopt},
    {"after unknown header ignored", "[Files]\n1 = a\n[Nonsense]\n1 = b\n", kSecFiles, 1, "a"},
    {"unknown header stops entries", "[Files]\n1 = a\n[Nonsense]\n2 = b\n", kSecFiles, 2, std::nullopt},
    {"header without ] or blank ignored", "[Files]\n1 = a\n[Trays\n2 = b\n", kSecFiles, 2, "b"},
    {"empty header name unknown", "[Files]\n[]\n2 = b\n", kSecFiles, 2, std::nullopt},
    {"comment with entry ignored", "[Files]\n#1 = a\n", kSecFiles, 1, std::nullopt},
    {"line without = ignored", "[Files]\n1 a\n2 = b\n", kSecFiles, 1, std::nullopt},
    {"later entry replaces", "[Files]\n1 = a\n1 = b\n", kSecFiles, 1, "b"},
    {"CR line ends", "[Files]\r1 = a\r\r\n2 = b", kSecFiles, 2, "b"},
    {"0x1A ends a line",
     "[Files]\x1a"
     "1 = a\x1a",
     kSecFiles, 1, "a"},
    {"first line empty: nothing", "\n[Files]\n1 = a\n", kSecFiles, 1, std::nullopt},
    {"blank-only line ends catalog", "[Files]\n1 = a\n  \n2 = b\n", kSecFiles, 2, std::nullopt},
    {"gap inside section is none", "[Files]\n0 = a\n5 = b\n", kSecFiles, 3, std::nullopt},
    {"beyond section: MessageMessages 0", "[MessageMessages]\n0 = dflt\n[ErrorMessages]\n9 = e\n",
     kSecErrorMessages, 99, "dflt"},
    {"section without entries: MessageMessages 0", "[MessageMessages]\n0 = dflt\n[Trays]\n1 = t\n", kSecFiles,
     0, "dflt"},
    {"above highest section: MessageMessages 0", "[MessageMessages]\n0 = dflt\n[Files]\n1 = f\n", kSecTrays,
     0, "dflt"},
    {"number too big refused", "[Files]\n65537 = a\n", kSecFiles, 1, std::nullopt},
};

TEST(CatalogGrammar, Cases)
{
    // The catalog is built anew for each row, because entries left by one row would answer the
    // lookup of the next. EXPECT rather than ASSERT lets the remaining rows run after a failure.
    for (const auto& c : kGrammar) {
        CMessageCatalog cat;
        cat.Parse(c.file);
        EXPECT_EQ(Text(cat, c.section, c.entry), c.expected) << c.name;
    }
}

TEST(CatalogGrammar, LongLineCutAt255)
{
    // The line, after its leading blanks, is read to 255 characters.
    std::string line = "1 = " + std::string(300, 'x');
    // The line is 304 characters long: "1 = " takes 4 and the x's 300. Cut at 255, it leaves 255 -
    // 4 = 251 x's as the text. The other 49 are dropped up to the line end and do not become a
    // line of their own, so entry 2 behind them is still found.
    CMessageCatalog cat;
    cat.Parse("[Files]\n" + line + "\n2 = y\n");
    // ASSERT stops the test here on a null result, since building a std::string from a null
    // pointer is undefined.
    ASSERT_NE(cat.GetText(kSecFiles, 1), nullptr);
    EXPECT_EQ(std::string(cat.GetText(kSecFiles, 1)), std::string(251, 'x'));
    EXPECT_STREQ(cat.GetText(kSecFiles, 2), "y");
}

// The empty first line ends the parse before [Files] is reached. With no MessageMessages entry 0
// to fall back on, lookups give null, for negative numbers as well.
TEST(CatalogGrammar, EmptyCatalogYieldsNoneEverywhere)
{
    CMessageCatalog cat;
    cat.Parse("\n[Files]\n1 = a\n");
    for (int s = 0; s < CMessageCatalog::kSectionCount; ++s)
        EXPECT_EQ(cat.GetText(s, 0), nullptr) << s;
    EXPECT_EQ(cat.GetText(-1, 0), nullptr);
    EXPECT_EQ(cat.GetText(0, -1), nullptr);
}

TEST(CatalogInsert, GrowthKeepsOtherSections)
{
    CMessageCatalog cat;
    ASSERT_TRUE(cat.Insert(kSecMessageMessages, 0, "m0"));
    ASSERT_TRUE(cat.Insert(kSecFiles, 1, "f1"));
    ASSERT_TRUE(cat.Insert(kSecTrays, 2, "t2"));
    // Growing an earlier section moves Files and Trays up.
    ASSERT_TRUE(cat.Insert(kSecErrorMessages, 10, "e10"));
    // MessageMessages lies before the other sections in the slot table, so growing it from 1 slot
    // to 5 shifts the rest. The lookups below check that their texts moved along with them.
    ASSERT_TRUE(cat.Insert(kSecMessageMessages, 4, "m4"));
    EXPECT_STREQ(cat.GetText(kSecMessageMessages, 0), "m0");
    EXPECT_STREQ(cat.GetText(kSecMessageMessages, 4), "m4");
    // Entry 2 is a gap left by growing to entry 4. A gap inside a section yields null, whereas an
    // entry past the section's end, such as Trays 3 below, yields MessageMessages 0.
    EXPECT_EQ(cat.GetText(kSecMessageMessages, 2), nullptr);
    EXPECT_STREQ(cat.GetText(kSecErrorMessages, 10), "e10");
    EXPECT_EQ(cat.GetText(kSecErrorMessages, 0), nullptr);
    EXPECT_STREQ(cat.GetText(kSecFiles, 1), "f1");
    EXPECT_EQ(cat.GetText(kSecFiles, 0), nullptr);
    EXPECT_STREQ(cat.GetText(kSecTrays, 2), "t2");
    EXPECT_STREQ(cat.GetText(kSecTrays, 3), "m0"); // beyond Trays
    // A section takes its highest entry number plus one slots, gaps included: entries 0 to 4, 0 to
    // 10, 0 to 1 and 0 to 2 make 21.
    EXPECT_EQ(cat.UsedSlots(), 5 + 11 + 2 + 3);
}

TEST(CatalogInsert, Limits)
{
    CMessageCatalog cat;
    EXPECT_FALSE(cat.Insert(24, 0, "x")); // sections above 23 hold nothing
    EXPECT_TRUE(cat.Insert(23, 0, "s23"));
    EXPECT_FALSE(cat.Insert(kSecFiles, 511, "x"));   // start 1 + 511 = 512
    // Entry 509 needs 510 slots. With slot 0 before them and the one slot of section 23 after
    // them, the table is exactly full at 512.
    EXPECT_TRUE(cat.Insert(kSecFiles, 509, "last")); // Files takes slots 1..510, 23 slot 511
    EXPECT_EQ(cat.UsedSlots(), 512);
    EXPECT_FALSE(cat.Insert(kSecTrays, 0, "x")); // growth would pass 512 slots
    EXPECT_FALSE(cat.Insert(kSecMessageMessages, 1, "x"));
    EXPECT_TRUE(cat.Insert(kSecFiles, 3, "in place")); // no growth needed
    EXPECT_STREQ(cat.GetText(kSecFiles, 509), "last");
    EXPECT_STREQ(cat.GetText(kSecFiles, 3), "in place");
    EXPECT_STREQ(cat.GetText(23, 0), "s23");

    // A text that is too long is cut to kMaxText and the insert still succeeds, unlike a number
    // out of range, which is refused. Entry 0 already has its slot, so the full table does not
    // matter.
    EXPECT_TRUE(cat.Insert(kSecFiles, 0, std::string(300, 'y')));
    EXPECT_EQ(std::string(cat.GetText(kSecFiles, 0)).size(), CMessageCatalog::kMaxText);
}

// Entry numbers come from server replies too (copier types, states): any int
// is answered without reading outside the slot table.
TEST(CatalogLookup, ExtremeNumbersFallBackOrAreRefused)
{
    CMessageCatalog cat;
    cat.Parse("[MessageMessages]\n0 = dflt\n[Files]\n1 = a\n[Trays]\n3 = b\n");
    // The values lie on both sides of the valid range. INT_MAX is among them because adding a
    // section's start or 1 to it as an int would overflow.
    const int extremes[] = {INT_MIN, -1, 512, 65535, INT_MAX - 1, INT_MAX};
    for (const int entry : extremes) {
        for (const int section : {kSecMessageMessages, kSecFiles, kSecTrays}) {
            EXPECT_STREQ(cat.GetText(section, entry), "dflt") << section << " " << entry;
            EXPECT_FALSE(cat.Insert(section, entry, "x")) << section << " " << entry;
        }
        // The same extremes serve as section numbers here, and they too fall back to the default
        // text.
        EXPECT_STREQ(cat.GetText(entry, 0), "dflt") << entry;
    }
    EXPECT_STREQ(cat.GetText(kSecTrays, 3), "b");
    // MessageMessages has 1 slot, Files entries 0 to 1 and Trays entries 0 to 3, which makes 7.
    // The count shows that the refused inserts above did not grow the table.
    EXPECT_EQ(cat.UsedSlots(), 1 + 2 + 4);
}

TEST(CatalogInsert, ParserDropsRefusedEntries)
{
    CMessageCatalog cat;
    // Entry 600 does not fit into 512 slots and is dropped, but parsing goes on with the next
    // line. The 3 used slots are slot 0, which precedes Files, and entries 0 and 1 of Files.
    cat.Parse("[Files]\n600 = far\n1 = near\n");
    EXPECT_STREQ(cat.GetText(kSecFiles, 1), "near");
    EXPECT_EQ(cat.UsedSlots(), 3);
}

TEST(CatalogSections, NamesRoundTrip)
{
    for (int s = 0; s <= kSecCD_TrayNames; ++s)
        EXPECT_EQ(CMessageCatalog::SectionByName(CMessageCatalog::SectionName(s)), s);
    EXPECT_EQ(CMessageCatalog::SectionByName("cd_traynames"), kSecCD_TrayNames);
    EXPECT_EQ(CMessageCatalog::SectionByName(""), -1);
    EXPECT_EQ(CMessageCatalog::SectionByName("Tray"), -1);
}

class CatalogFile : public ::testing::Test
{
protected:
    std::string Write(const std::string& content)
    {
        // The name is fixed, so a second Write in the same test replaces the first file.
        std::string path = mDir.Path() + "/strings.txt";
        // Binary mode keeps the byte count on disk equal to content.size(), which the size limit
        // test relies on. The stream is a temporary, so it is flushed and closed at the end of
        // this statement, before the caller loads the file.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }
    test::TempDir mDir;
};

TEST_F(CatalogFile, SizeLimit)
{
    // A file of exactly 32768 bytes or more is refused; 32767 is read.
    std::string head = "[Files]\n1 = a\n";
    for (std::size_t size : {std::size_t(32767), std::size_t(32768), std::size_t(40000)}) {
        std::string content = head;
        // Pads with 12-byte comment lines, which hold no entries, then with single # characters up
        // to the exact size. For 32767 the 14-byte head and 2729 such lines give 32762 bytes, and
        // five # fill the rest.
        while (content.size() < size)
            content += content.size() + 12 < size ? "# padding..\n" : "#";
        content.resize(size, '#');
        CMessageCatalog cat;
        bool ok = cat.LoadFile(Write(content));
        EXPECT_EQ(ok, size < 32768) << size;
        EXPECT_EQ(cat.Loaded(), ok);
        EXPECT_EQ(CatalogText(cat, kSecFiles, 1), ok ? "a" : "") << size;
    }
}

TEST_F(CatalogFile, MissingOrEmptyNotLoaded)
{
    CMessageCatalog cat;
    EXPECT_FALSE(cat.LoadFile(mDir.Path() + "/absent.txt"));
    EXPECT_FALSE(cat.LoadFile(mDir.Path())); // a folder
    // A file of no bytes counts as not loaded, while the single line feed below counts as loaded
    // although it yields no entries. Loaded() thus tells whether a file was read, not whether it
    // held any text.
    EXPECT_FALSE(cat.LoadFile(Write("")));
    EXPECT_FALSE(cat.Loaded());
    EXPECT_TRUE(cat.LoadFile(Write("\n"))); // read, though it ends at once
    EXPECT_TRUE(cat.Loaded());
}

TEST(CatalogText, EmptyWhenNotLoadedOrNone)
{
    CMessageCatalog cat;
    cat.Parse("[Files]\n1 = a\n");
    // GetText would return "a" for this entry, but CatalogText goes by Loaded(), which Parse alone
    // does not set.
    EXPECT_EQ(CatalogText(cat, kSecFiles, 1), ""); // parsed but never loaded from a file
}

} // namespace
} // namespace kestrel
