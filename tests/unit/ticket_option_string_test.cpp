// The ticket option string: the grammar's cases as one table (accepted
// tickets with the map they give, refused ones with an empty map), and the
// reprint option string written from a map and configuration items.
#include "tickets/PropListItem.h"
#include "tickets/TicketOptionString.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// "K→V;K→V" in map order, for compact expectations.
std::string Dump(const TicketOptionMap& map)
{
    std::string out;
    for (const auto& [k, v] : map)
        out += (out.empty() ? "" : ";") + k + "→" + v;
    return out;
}

std::string Quoted(char quote, std::size_t n)
{
    return std::string(1, quote) + std::string(n, 'q') + std::string(1, quote);
}

// n escaped single quotes.
std::string Escaped(std::size_t n)
{
    std::string s;
    for (std::size_t i = 0; i < n; ++i)
        s += "\\'";
    return s;
}

TEST(TicketOptionString, GrammarTable)
{
    struct Case
    {
        std::string text;
        char mode;       // kNoTicketMode for a refused ticket
        std::string map; // Dump() of the map; empty when refused
    };
    const std::string q124 = Quoted('\'', 124); // with op and quotes: 127 characters
    const std::string digits126(126, '7');
    const Case cases[] = {
        {"-PS=3,CP_1", '-', "CP→_1;PS→=3"},
        {"=PG='A, B'", '=', "PG→='A, B'"}, // the comma inside quotes does not end the token
        {"+GM-1.5", '+', "GM→-1.500000"},
        {"+GM-1.5.7", '+', "GM→-1.500000"}, // the number is read from the front
        {"-GM=.5,TD=5.", '-', "GM→=0.500000;TD→=5.000000"},
        {"-GM=0.1", '-', "GM→=0.100000"}, // single precision, six decimals
        {"-A1=2", '-', "A1→=2"},
        {"-A0=1,A9=2,AZ=3", '-', "A0→=1;A9→=2;AZ→=3"},
        {"-B1=2", kNoTicketMode, ""},
        {"-Z9=2", kNoTicketMode, ""},
        {"-PS=", kNoTicketMode, ""},      // value missing at the end
        {"-PS=,CP=1", '-', "CP→=1;PS→="}, // an empty number in the middle
        {"-PS=007", '-', "PS→=007"},      // digits as written
        {"-AA=1,AB_2,AC-3,AD+4", '-', "AA→=1;AB→_2;AC→-3;AD→+4"},
        {"-PS=3,PS=4", '-', "PS→=4"},  // a later token replaces
        {"PS=3", kNoTicketMode, ""},   // P is taken as the separator
        {"XPS=3", kNoTicketMode, ""},  // a separator but no mode
        {"-PS=3  \r\n", '-', "PS→=3"}, // trailing white space and line end
        {"-PS=3\t\v\f ", '-', "PS→=3"},
        {"", kNoTicketMode, ""},
        {" \r\n", kNoTicketMode, ""},
        {"-", kNoTicketMode, ""}, // the mode alone
        {"-,", kNoTicketMode, ""},
        {"-PS=3,", kNoTicketMode, ""}, // a comma promises a token
        {"-ps=3", kNoTicketMode, ""},  // lower-case key
        {"-PS3", kNoTicketMode, ""},   // no op
        {"-PS", kNoTicketMode, ""},
        {"-PS=-3", kNoTicketMode, ""},      // a sign is no digit
        {"-PS=3 ,CP=1", kNoTicketMode, ""}, // only trailing blanks are dropped
        {"-PS=3x", kNoTicketMode, ""},
        {"-GM=1e5", kNoTicketMode, ""},
        {"-PS='a'x", kNoTicketMode, ""}, // text after a closing quote
        {"-PS='a',CP=1", '-', "CP→=1;PS→='a'"},
        {"-PS='abc", kNoTicketMode, ""},       // ends inside the quotes
        {"-PS='ab\\", kNoTicketMode, ""},      // a backslash as the last character
        {"-PS='a\\'b'", '-', "PS→='a\\'b'"},   // escapes stay as written
        {"-US=\"it's\"", '-', "US→=\"it's\""}, // the other quote is an ordinary character
        {"-US='say \"hi\"'", '-', "US→='say \"hi\"'"},
        {"-AC=''", '-', "AC→=''"},
        {"-AC=\"a\\\\\"", '-', "AC→=\"a\\\\\""}, // an escaped backslash before the closing quote
        // Limits of a value: 127 characters of op and raw text.
        {"-PG=" + q124, '-', "PG→=" + q124},
        {"-PG=" + Quoted('\'', 125), kNoTicketMode, ""}, // 128 stored characters
        {"-PG=" + Quoted('\'', 127), kNoTicketMode, ""},
        {"-PG=" + Quoted('\'', 128), kNoTicketMode, ""}, // more than 127 of content
        // Escapes count once as content but twice in the stored text.
        {"-PG='" + Escaped(62) + "'", '-', "PG→='" + Escaped(62) + "'"}, // 127 stored
        {"-PG='" + Escaped(63) + "'", kNoTicketMode, ""},                // 129 stored
        {"-CP=" + digits126, '-', "CP→=" + digits126},
        {"-CP=" + digits126 + "7", kNoTicketMode, ""},
        // Reals with no number, or beyond single precision.
        {"-GM=.", kNoTicketMode, ""},
        {"-GM=..,CP=1", kNoTicketMode, ""},
        {"-GM=" + std::string(40, '9') + ".0", kNoTicketMode, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TicketOptions t = ParseTicket(c.text);
        EXPECT_EQ(t.mode, c.mode);
        EXPECT_EQ(Dump(t.map), c.map);
    }
}

// Items built from one configuration text, all sections in order.
std::vector<CPropListItem> ItemsOf(const std::string& configuration, const TicketOptionMap& map,
                                   const std::vector<std::string>& names)
{
    std::vector<CPropListItem> items(names.size());
    for (std::size_t i = 0; i < names.size(); ++i)
        items[i].LoadFromConfiguration(names[i], configuration, map);
    return items;
}

TEST(TicketOptionString, WritingReplacesDetectedKeysAndKeepsTheRest)
{
    // One item detecting PS whose token is ,PS-5; CP and GM no item knows.
    const std::string config = "[Paper]\ntype=i\ndetect=PS\ndefault=5\n";
    TicketOptionMap map = ParseTicket("=PS=3,CP_2,GM+0.5").map;
    auto items = ItemsOf(config, map, {"Paper"});
    ASSERT_TRUE(items[0].SetTypedValue("5"));
    EXPECT_EQ(BuildReprintOptions(map, items), "CP_2,GM+0.500000,PS-5");

    // No items at all: every key travels back exactly as read.
    std::vector<CPropListItem> none;
    EXPECT_EQ(BuildReprintOptions(map, none), "CP_2,GM+0.500000,PS=3");
    // An item whose key is not in the ticket adds nothing.
    auto other = ItemsOf("[X]\ntype=i\ndetect=XX\ndefault=1\n", map, {"X"});
    EXPECT_EQ(BuildReprintOptions(map, other), "CP_2,GM+0.500000,PS=3");
}

TEST(TicketOptionString, WritingMergesItemsOfOneKey)
{
    // Two items on OU with the tokens ,OU-1 and ,OU-4 give one token ,OU-5.
    const std::string config = "[A]\ntype=c\ndetect=OU\nC00=Off=0\nC01=On=1\ndefault=1\n"
                               "[B]\ntype=c\ndetect=OU\nC00=Off=0\nC01=On=4\ndefault=1\n";
    TicketOptionMap map = ParseTicket("=OU=5").map;
    auto items = ItemsOf(config, map, {"A", "B"});
    ASSERT_EQ(items[0].MakeToken(), ",OU-1");
    ASSERT_EQ(items[1].MakeToken(), ",OU-4");
    EXPECT_EQ(BuildReprintOptions(map, items), "OU-5");
}

TEST(TicketOptionString, WritingWithEveryTokenEmptyGivesAnEmptyString)
{
    // Choice items whose value matches no label give empty tokens, which
    // leave their keys out.
    const std::string config = "[A]\ntype=c\ndetect=AA\nC00=One=1\n[B]\ntype=c\ndetect=BB\nC00=Two=2\n";
    TicketOptionMap map = ParseTicket("-AA=7,BB=8").map;
    auto items = ItemsOf(config, map, {"A", "B"});
    EXPECT_EQ(items[0].CurrentValue(), "");
    EXPECT_EQ(BuildReprintOptions(map, items), "");
}

TEST(TicketOptionString, EmptyValuesAreWrittenAheadOfTheOthers)
{
    // The grammar refuses an empty value at the end of a string: tokens
    // with one go first, so what is written always reads back.
    TicketOptionMap map = ParseTicket("-ZZ=,AB=1,PS=,CD='x'").map;
    ASSERT_EQ(map.size(), 4u);
    std::vector<CPropListItem> none;
    const std::string written = BuildReprintOptions(map, none);
    EXPECT_EQ(written, "PS=,ZZ=,AB=1,CD='x'");
    EXPECT_TRUE(ReprintOptionsReadable(written));
    EXPECT_EQ(ParseTicket("-" + written).map, map);

    // A string of empty values alone, or with a value too long for a
    // token, is one the server cannot read.
    EXPECT_TRUE(ReprintOptionsReadable(""));
    EXPECT_FALSE(ReprintOptionsReadable("PS-"));
    EXPECT_FALSE(ReprintOptionsReadable("US-\"" + std::string(130, 'u') + "\""));
    EXPECT_TRUE(ReprintOptionsReadable("CP-3,US-\"it's\""));
}

} // namespace
} // namespace kestrel
