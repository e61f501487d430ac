// The reprint sheet's options without windows: the section scan of the
// option description, the items built from it and the ticket, the
// changed-options list, the simple items and the reprint option string.
#include "tickets/OptionDescription.h"
#include "tickets/ReprintOptions.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

using Names = std::vector<std::string>;

TEST(ReprintOptions, SectionScan)
{
    struct Case
    {
        const char* why;
        std::string text;
        Names names;
    };
    const Case cases[] = {
        {"headers at line starts", "[A]\nx=1\n[B]\r\n[C]", {"A", "B", "C"}},
        {"a header inside a value is none", "[A]\nv=text[X]\n", {"A"}},
        {"[[X] is ignored", "[[X]\n[Y]\n", {"Y"}},
        {"an empty name is ignored", "[]\n[Y]\n", {"Y"}},
        {"a ] ahead of the next [", "]x\n[A]\n]\n[B]\n", {"A", "B"}},
        {"a [ without ]", "[A]\n[B\nno close", {"A"}},
        {"a name over a line end", "[A\nB]\n[C]\n", {"C"}},
        {"no headers", "plain text", {}},
        {"empty", "", {}},
        {"the same name twice", "[A]\n[A]\n", {"A", "A"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(FindSectionNames(c.text), c.names);
    }
}

// Seven simple sections among others, the password and rights blocks of a
// real configuration text in front.
std::string Configuration()
{
    std::string text = "[0]\r\npwd=secret\r\n\r\n[rights]\r\nview_jobs=0x1\r\n";
    for (int i = 1; i <= 7; ++i) {
        std::string key = std::string("K") + static_cast<char>('A' + i);
        text += "[Simple " + std::to_string(i) + "]\r\ntype=i\r\ndetect=" + key +
                "\r\ndefault=" + std::to_string(i) + "\r\nsimple=1\r\n";
        text += "[Other " + std::to_string(i) + "]\r\ntype=i\r\ndetect=Z" + static_cast<char>('A' + i) +
                "\r\ndefault=0\r\nsimple=0\r\n";
    }
    return text;
}

TEST(ReprintOptions, LoadBuildsOneItemPerSection)
{
    CReprintOptions o;
    ASSERT_TRUE(o.Load(Configuration(), "=KB=1,KC=9,ZB=0,QQ=4\r\n"));
    EXPECT_EQ(o.Mode(), '=');
    ASSERT_EQ(o.SectionNames().size(), 16u);
    EXPECT_EQ(o.SectionNames()[0], "0");
    EXPECT_EQ(o.SectionNames()[1], "rights");
    ASSERT_EQ(o.Items().size(), 16u);
    // The password and rights blocks are blank rows and keep nothing.
    EXPECT_TRUE(o.Items()[0].IsBlank());
    EXPECT_TRUE(o.Items()[1].IsBlank());
    EXPECT_EQ(o.Items()[2].Name(), "Simple 1");

    // Only the second simple item differs from its default.
    auto changed = o.ChangedItems();
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]->Name(), "Simple 2");
    EXPECT_EQ(changed[0]->CurrentValue(), "9");

    // Five of the seven simple items get editors on the Simple page.
    auto simple = o.SimpleItems();
    ASSERT_EQ(simple.size(), CReprintOptions::kMaxSimpleEditors);
    EXPECT_EQ(simple.front()->Name(), "Simple 1");
    EXPECT_EQ(simple.back()->Name(), "Simple 5");

    // A change made on either page shows in the list and the string; QQ,
    // which no item detects, travels back as it came.
    ASSERT_TRUE(simple[0]->SetTypedValue("4"));
    EXPECT_EQ(o.ChangedItems().size(), 2u);
    EXPECT_EQ(o.ReprintOptionString(), "KB-4,KC-9,QQ=4,ZB-0");
}

TEST(ReprintOptions, AnEmptyMapOrConfiguration)
{
    CReprintOptions o;
    // Missing, empty or unreadable ticket: nothing to show, the sheet closes.
    for (const char* ticket : {"", "-", "PS=3", "-PS=3,"}) {
        SCOPED_TRACE(ticket);
        EXPECT_FALSE(o.Load(Configuration(), ticket));
        EXPECT_TRUE(o.Map().empty());
        EXPECT_TRUE(o.Items().empty());
    }
    // A ticket without a configuration: no items, the options go back as read.
    EXPECT_TRUE(o.Load("", "-PS=3"));
    EXPECT_TRUE(o.Items().empty());
    EXPECT_TRUE(o.ChangedItems().empty());
    EXPECT_EQ(o.ReprintOptionString(), "PS=3");
    // Values that all equal their defaults: no changed options.
    EXPECT_TRUE(o.Load(Configuration(), "-KB=1,KC=2"));
    EXPECT_TRUE(o.ChangedItems().empty());
}

} // namespace
} // namespace kestrel
