// Configuration items: reading a section and the ticket value, each type's
// display and token rules with their scaling cases, the editors' checks,
// blank rows, and the choice items that share one ticket key.
#include "tickets/PropListItem.h"
#include "tickets/ReprintOptions.h"
#include "tickets/TicketNumbers.h"

#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

// An item from section name of text, with the ticket (a whole option
// string with its mode; empty: no ticket entries).
CPropListItem Item(const std::string& text, const std::string& name, const std::string& ticket = "")
{
    CPropListItem item;
    item.LoadFromConfiguration(name, text, ParseTicket(ticket).map);
    return item;
}

// One section [S] with the given lines (LF line ends) and detect key XX
// unless the lines name one.
std::string Section(const std::string& lines)
{
    std::string text = "[S]\n" + lines;
    if (lines.find("detect=") == std::string::npos)
        text += "detect=XX\n";
    return text;
}

TEST(PropListItem, ReadsTheSectionItNames)
{
    // CR LF line ends, keys only at the start of a line, first occurrence.
    const std::string config = "[Other]\r\ntype=c\r\ndetect=ZZ\r\n"
                               "[Copies]\r\nprompt=x type=f\r\ntype=i\r\ndetect=CP\r\ndefault=1\r\n"
                               "type=f\r\nsimple=1\r\naccess=operator\r\nformat=%d\r\n";
    CPropListItem item = Item(config, "Copies", "-CP=3");
    EXPECT_EQ(item.Name(), "Copies");
    EXPECT_EQ(item.Type(), 'i');
    EXPECT_EQ(item.DetectKey(), "CP");
    EXPECT_EQ(item.DefaultValue(), "1");
    EXPECT_EQ(item.DisplayText(), "3");
    EXPECT_TRUE(item.IsSimple());
    EXPECT_TRUE(item.Changed());
    EXPECT_EQ(item.MakeToken(), ",CP-3");
    EXPECT_EQ(item.Token(), ",CP-3");
    EXPECT_FALSE(item.Minimum());
    EXPECT_FALSE(item.Maximum());
    EXPECT_EQ(item.Scaling(), 1.0);
}

TEST(PropListItem, BlankRows)
{
    struct Case
    {
        const char* why;
        std::string config;
    };
    const Case cases[] = {
        {"no detect=", "[S]\ntype=i\ndefault=1\n"},
        {"no type=", "[S]\ndetect=CP\ndefault=1\n"},
        {"an empty type=", "[S]\ntype=\ndetect=CP\n"},
        {"no such section", "[T]\ntype=i\ndetect=CP\n"},
        {"a header inside a value only", "[T]\nprompt=[S]\ntype=i\ndetect=CP\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        CPropListItem item = Item(c.config, "S", "-CP=3");
        EXPECT_TRUE(item.IsBlank());
        EXPECT_EQ(item.Name(), "");
        EXPECT_EQ(item.DisplayText(), "");
        EXPECT_FALSE(item.Changed());
        EXPECT_FALSE(item.Editable());
        EXPECT_FALSE(item.SetTypedValue("3"));
    }
    // A blank item's key is empty, so it never writes into the string.
    TicketOptionMap map = ParseTicket("-CP=3").map;
    std::vector<CPropListItem> items{Item(cases[0].config, "S", "-CP=3")};
    EXPECT_EQ(BuildReprintOptions(map, items), "CP=3");

    // A type the console does not know shows nothing and has no editor.
    CPropListItem odd = Item(Section("type=x\ndefault=7\n"), "S", "-XX=9");
    EXPECT_FALSE(odd.IsBlank());
    EXPECT_EQ(odd.Name(), "S");
    EXPECT_EQ(odd.CurrentValue(), "9");
    EXPECT_EQ(odd.DisplayText(), "");
    EXPECT_FALSE(odd.Editable());
    EXPECT_EQ(odd.MakeToken(), ",XX-9");
}

TEST(PropListItem, TheFirstOfTwoSectionsOfOneNameCounts)
{
    const std::string config = "[S]\ntype=i\ndetect=AA\n[S]\ntype=i\ndetect=BB\n";
    EXPECT_EQ(Item(config, "S").DetectKey(), "AA");
}

TEST(PropListItem, ChoiceItems)
{
    // Numbers missing from C00..C99 are skipped; the default is a position.
    const std::string config = Section("type=c\nC00=Plain=0\nC02=Glossy=2\ndefault=1\n");
    CPropListItem item = Item(config, "S");
    EXPECT_EQ(item.Choices(), (std::vector<std::string>{"Plain=0", "Glossy=2"}));
    EXPECT_EQ(item.ChoiceLabels(), (std::vector<std::string>{"Plain", "Glossy"}));
    EXPECT_EQ(item.DefaultValue(), "Glossy");
    EXPECT_EQ(item.CurrentValue(), "Glossy");
    EXPECT_EQ(item.CurrentChoiceIndex(), 1u);
    EXPECT_EQ(item.MakeToken(), ",XX-2");
    EXPECT_FALSE(item.Changed());

    // The op does not matter when the ticket value is matched.
    EXPECT_EQ(Item(config, "S", "-XX_0").CurrentValue(), "Plain");
    EXPECT_EQ(Item(config, "S", "-XX=2").CurrentValue(), "Glossy");
    // No match keeps the default label.
    EXPECT_EQ(Item(config, "S", "-XX=7").CurrentValue(), "Glossy");

    // Choices are found anywhere in the section, not only at a line start.
    CPropListItem inline_ = Item(Section("type=c\nlist: C00=A=1 C01=B=2\ndefault=0\n"), "S");
    EXPECT_EQ(inline_.Choices(), (std::vector<std::string>{"A=1 C01=B=2", "B=2"}));

    // A default position outside the list, or no number, leaves no default:
    // an unmatched ticket value then leaves the current value empty and the
    // token empty.
    for (const char* d : {"default=2\n", "default=x\n", ""}) {
        SCOPED_TRACE(d);
        CPropListItem none =
            Item(Section(std::string("type=c\nC00=Plain=0\nC01=Glossy=2\n") + d), "S", "-XX=9");
        EXPECT_EQ(none.DefaultValue(), "");
        EXPECT_EQ(none.CurrentValue(), "");
        EXPECT_EQ(none.MakeToken(), "");
    }
    // Selecting a choice, and the check that a typed label is one of them.
    EXPECT_TRUE(item.SelectChoice(0));
    EXPECT_EQ(item.CurrentValue(), "Plain");
    EXPECT_TRUE(item.Changed());
    EXPECT_FALSE(item.SelectChoice(2));
    EXPECT_EQ(item.CheckValue(" glossy "), "Glossy");
    EXPECT_FALSE(item.CheckValue("Matte"));
}

TEST(PropListItem, DisplayAndTokenRulesWithScaling)
{
    struct Case
    {
        std::string lines;
        std::string ticket;
        std::string shown;
        std::string token; // left unchanged
    };
    const Case cases[] = {
        // Reals: one decimal from 1.0 up, two below; scaling divides the
        // shown value, a negative one is a reciprocal.
        {"type=f\nscaling=2\n", "-XX=5", "2.5", ",XX-5.00"},
        {"type=f\nscaling=-1\n", "-XX=4", "0.25", ",XX-4.00"},
        {"type=f\nscaling=-1\n", "-XX=0.5", "2.0", ",XX-0.50"},
        {"type=f\n", "-XX=0.75", "0.75", ",XX-0.75"},
        {"type=f\n", "-XX=12.5", "12.5", ",XX-12.50"},
        {"type=f\nscaling=0\n", "-XX=3", "3.0", ",XX-3.00"},
        {"type=f\nscaling=-1\n", "-XX=0", "0.00", ",XX-0.00"},  // no reciprocal of 0
        {"type=f\ndefault=1.0\n", "-XX='a'", "'a'", ",XX-'a'"}, // no real: as it came
        {"type=f\ndefault=1.0\n", "", "1.0", ",XX-1.00"},
        // Integers: scaling divides and truncates toward zero.
        {"type=i\nscaling=10\n", "-XX=125", "12", ",XX-120"},
        {"type=i\nscaling=-1\n", "-XX=4", "0", ",XX-0"},
        {"type=i\n", "-XX=010", "8", ",XX-8"},
        // Negative factors other than -1 are not inverse: 5 / -10 truncates
        // to a divisor of 0 (shown as it came), 5 * -10 writes -1 / -50.
        {"type=i\nscaling=-10\n", "-XX=5", "5", ",XX-0"},
        {"type=i\n", "-XX='x'", "'x'", ",XX-'x'"},
        // Texts: quotes and escapes resolved; written in double quotes.
        {"type=n\n", "-XX='it\\'s'", "it's", ",XX-\"it's\""},
        {"type=r\n", "-XX=\"say \\\"hi\\\"\"", "say \"hi\"", ",XX-\"say \\\"hi\\\"\""},
        {"type=n\n", "-XX=\"C:\\\\\"", "C:\\", ",XX-\"C:\\\\\""},
        {"type=n\n", "-XX=7", "7", ",XX-\"7\""},
        {"type=n\ndefault=\n", "", "", ",XX-\"\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines + " " + c.ticket);
        CPropListItem item = Item(Section(c.lines), "S", c.ticket);
        EXPECT_EQ(item.DisplayText(), c.shown);
        EXPECT_EQ(item.MakeToken(), c.token);
    }
}

TEST(PropListItem, ShownReals)
{
    // One decimal from 1.0 up, two below, negative numbers included.
    EXPECT_EQ(ShownRealText(0.75), "0.75");
    EXPECT_EQ(ShownRealText(12.5), "12.5");
    EXPECT_EQ(ShownRealText(1.0), "1.0");
    EXPECT_EQ(ShownRealText(0.999), "1.00");
    EXPECT_EQ(ShownRealText(-3), "-3.00");
}

TEST(PropListItem, TextTokensReadBackAsTyped)
{
    // What the operator types comes back from the written token as the same
    // text, quotes and backslashes included.
    for (const char* typed : {"it's", "a\"b", "C:\\", "\\\"", "plain"}) {
        SCOPED_TRACE(typed);
        CPropListItem item = Item(Section("type=n\n"), "S", "-XX=''");
        ASSERT_TRUE(item.SetTypedValue(typed));
        const std::string token = item.MakeToken();
        TicketOptions again = ParseTicket("-" + token.substr(1));
        ASSERT_EQ(again.map.size(), 1u);
        EXPECT_EQ(Item(Section("type=n\n"), "S", "-" + token.substr(1)).CurrentValue(), typed);
    }
}

TEST(PropListItem, EditorChecks)
{
    struct Case
    {
        std::string lines;
        std::string typed;
        std::optional<std::string> stored; // none: refused
    };
    const Case cases[] = {
        {"type=f\nmin=0.5\nmax=10\n", "12", std::nullopt},
        {"type=f\nmin=0.5\nmax=10\n", "  3  ", "3.0"},
        {"type=f\nmin=0.5\nmax=10\n", "0.25", std::nullopt},
        {"type=f\nmin=0.5\nmax=10\n", "abc", std::nullopt},
        {"type=f\nmin=0.5\nmax=10\n", "10", "10.0"},
        {"type=f\nmin=0.5\nmax=10\n", "0.5", "0.50"},
        {"type=f\nscaling=2\nmax=10\n", "6", std::nullopt}, // ticket value 12
        {"type=f\nscaling=2\nmax=10\n", "5", "5.0"},
        {"type=f\nscaling=-1\nmin=0.25\nmax=1.0\n", "2", "2.0"}, // ticket 0.5
        {"type=f\nscaling=-1\nmin=0.25\nmax=1.0\n", "4", "4.0"}, // ticket 0.25
        {"type=f\nscaling=-1\nmin=0.25\nmax=1.0\n", "0.5", std::nullopt},
        {"type=f\nscaling=-1\n", "0", std::nullopt},
        {"type=f\n", "1e3", "1000.0"},
        {"type=f\n", "inf", std::nullopt},
        {"type=f\n", "1e300", std::nullopt},              // beyond single precision
        {"type=f\nscaling=1e30\n", "1e10", std::nullopt}, // a ticket value beyond it
        {"type=f\nmin=abc\nmax=x\n", "5", "5.0"},         // an unreadable limit sets none
        {"type=f\nmax=2.98\n", "2.96", std::nullopt},     // stored as 3.0, beyond the maximum
        // Tickets hold no sign: a negative ticket value could not be sent.
        {"type=f\n", "-3", std::nullopt},
        {"type=f\n", "-0", "0.00"},
        {"type=f\nscaling=-1\n", "-2", std::nullopt},
        {"type=i\n", "-1", std::nullopt},
        {"type=i\nscaling=-1\n", "-1", std::nullopt}, // -1 / 1
        {"type=i\n", "0x1F", "31"},
        {"type=i\n", "010", "8"},
        {"type=i\n", "2147483647", "2147483647"},
        {"type=i\n", "x", std::nullopt},
        {"type=i\nmin=1.9\nmax=5.9\n", "1", "1"}, // limits truncated toward zero
        {"type=i\nmin=1.9\nmax=5.9\n", "5", "5"},
        {"type=i\nmin=1.9\nmax=5.9\n", "6", std::nullopt},
        {"type=i\nmin=1.9\nmax=5.9\n", "0", std::nullopt},
        {"type=i\nscaling=10\nmax=100\n", "11", std::nullopt},
        {"type=i\nscaling=-1\n", "0", std::nullopt},
        {"type=i\nscaling=-1\n", "4", "4"},
        {"type=n\n", " twenty characters.. ", "twenty characters.."},
        {"type=n\n", std::string(20, 'n'), std::string(20, 'n')},
        {"type=r\n", std::string(21, 'r'), std::nullopt}, // the editor takes 20
        {"type=n\n", "two\nlines", std::nullopt},         // the control file is one line
        {"type=n\n", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines + " typed '" + c.typed + "'");
        CPropListItem item = Item(Section(c.lines + "default=keep\n"), "S");
        EXPECT_EQ(item.CheckValue(c.typed), c.stored);
        EXPECT_EQ(item.SetTypedValue(c.typed), c.stored.has_value());
        EXPECT_EQ(item.CurrentValue(), c.stored.value_or("keep"));
    }
}

// The tq80-sim option description's two items on OU: Collate uses bit 1,
// Face Up Output bit 32.
const char* const kOutputBits =
    "[Collate]\r\ntype=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=1\r\ndefault=1\r\n\r\n"
    "[Face Up Output]\r\ntype=c\r\ndetect=OU\r\nC00=Off=0\r\nC01=On=32\r\ndefault=0\r\n";

TEST(PropListItem, ChoicesSharingAKeyReadTheirOwnBits)
{
    struct Case
    {
        const char* ticket;
        const char* collate;
        const char* faceUp;
        const char* written; // unchanged
    };
    const Case cases[] = {
        {"=OU=33", "On", "On", "OU-33"},
        {"=OU=1", "On", "Off", "OU-1"},
        {"=OU=32", "Off", "On", "OU-32"},
        {"=OU=0", "Off", "Off", "OU-0"},
        {"=OU_97", "On", "On", "OU-97"},                   // bit 64 no item knows is kept
        {"=OU=2382273420", "Off", "Off", "OU-2382273420"}, // bit 31 too, written without a sign
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticket);
        CReprintOptions options;
        ASSERT_TRUE(options.Load(kOutputBits, c.ticket));
        ASSERT_EQ(options.Items().size(), 2u);
        EXPECT_EQ(options.Items()[0].CurrentValue(), c.collate);
        EXPECT_EQ(options.Items()[1].CurrentValue(), c.faceUp);
        EXPECT_EQ(options.ReprintOptionString(), c.written);
    }
    // Changing one keeps the other's bit.
    CReprintOptions options;
    ASSERT_TRUE(options.Load(kOutputBits, "=OU=33,CP=2"));
    ASSERT_TRUE(options.Items()[0].SetTypedValue("Off"));
    EXPECT_EQ(options.ReprintOptionString(), "CP=2,OU-32");
}

TEST(PropListItem, OneItemAloneOnAKeyKeepsExactMatching)
{
    // Face Up Output alone: 33 is no code of its own, so the default stays.
    const std::string faceUp = std::string(kOutputBits).substr(std::string(kOutputBits).find("[Face"));
    CReprintOptions options;
    ASSERT_TRUE(options.Load(faceUp, "=OU=33"));
    ASSERT_EQ(options.Items().size(), 1u);
    EXPECT_EQ(options.Items()[0].CurrentValue(), "Off");
    EXPECT_EQ(options.ReprintOptionString(), "OU-0");

    // Codes that are no plain numbers: exact matching even on a shared key.
    CReprintOptions texts;
    ASSERT_TRUE(
        texts.Load("[A]\ntype=c\ndetect=OU\nC00=X='x'\nC01=Y=1\n[B]\ntype=c\ndetect=OU\nC00=Z=1\n", "=OU=1"));
    EXPECT_EQ(texts.Items()[0].CurrentValue(), "Y");
    EXPECT_EQ(texts.Items()[1].CurrentValue(), "Z");
}

} // namespace
} // namespace kestrel
