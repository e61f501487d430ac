// The copier status record against replies built by hand: every value in its
// place, the empty-reply and marker rules, the version check, the token
// reader (against the C library's own "%lx"), the group countdown, the tray
// table and its limit, the state texts and the fifteen text slots.
#include "base/MessageCatalog.h"
#include "support/SimProcess.h"
#include "support/StatusReplies.h"
#include "views/CopierStatus.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kestrel {
namespace {

using test::Framed;
using test::Reply;
using test::ReplyBody;
using test::ReplyTray;
using test::ReplyValues;

// Gives each test a fresh record, a job table stub and the shipped catalog. Within one test the
// record keeps its values from reply to reply, and many tests rely on that: they parse a good
// reply first, so that a later one shows which values it changed, kept or reset.
class CopierStatusTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so a catalog that cannot be read
    // does not show up as a series of wrong texts.
    void SetUp() override { ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH)); }

    bool Parse(const std::string& reply, std::string_view server = {})
    {
        return status.Parse(reinterpret_cast<const unsigned char*>(reply.data()), reply.size(), jobs, server);
    }
    bool Parse(const ReplyValues& v) { return Parse(Reply(v)); }
    // A null pointer with length 0 stands for the empty reply.
    bool ParseEmpty() { return status.Parse(nullptr, 0, jobs, {}); }

    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    // Declared after catalog because members are built in order of declaration and this one takes
    // the catalog. It is built before SetUp loads the file, yet the tests expect the file's texts,
    // so the record has to look them up later, not at construction.
    CCopierStatus status{catalog};
};

// A good reply whose values mostly differ from one another and from zero, so that a value stored
// in the wrong place or reset by mistake shows. Tests change single fields of it to make their own
// replies.
ReplyValues Full()
{
    ReplyValues v;
    v.pause = 0x0F; // only 0x0C is kept
    v.group = {0xAB};
    v.copierType = 0x1E; // only the low four bits are kept
    v.stateWord = 0x1200;
    v.stateDetail = 0x07;
    v.jobStorageFigure = 3;
    v.value8 = 0x12345;
    v.printFigure1 = 1;
    v.printFigure2 = 2;
    v.printFigure3 = 3;
    v.jobListGeneration = 0x2A;
    v.rippingJobId = 17;
    v.rippingPage = 4;
    v.rippingDone = 3;
    v.storageFree = 0x10000;
    v.storageTotal = 0xF4240;
    v.secondStorageFree = 0x100;
    v.secondStorageTotal = 0x400;
    v.trays = {{12, 4, 1}, {1, 1, 0}, {15, 9, 1}};
    return v;
}

TEST_F(CopierStatusTest, AFullReplyPutsEveryValueInItsPlace)
{
    ASSERT_TRUE(Parse(Full()));
    EXPECT_FALSE(status.IsReset());
    EXPECT_EQ(status.pauseBits(), 0x0Cu);
    EXPECT_EQ(status.formatVersion(), 5u);
    EXPECT_EQ(status.groupCount(), 1u);
    EXPECT_EQ(status.groupValue(), 0xABu);
    EXPECT_EQ(status.copierType(), 0x0Eu);
    EXPECT_EQ(status.stateWord(), 0x1200u);
    EXPECT_EQ(status.stateDetail(), 7u);
    EXPECT_EQ(status.jobStorageFigure(), 3u);
    // This value needs more than 16 bits, so it would show a cut to a 16-bit field.
    EXPECT_EQ(status.value8(), 0x12345u);
    EXPECT_EQ(status.printFigure1(), 1u);
    EXPECT_EQ(status.printFigure2(), 2u);
    EXPECT_EQ(status.printFigure3(), 3u);
    EXPECT_EQ(status.jobListGeneration(), 0x2Au);
    EXPECT_EQ(status.rippingJobId(), 17u);
    EXPECT_EQ(status.rippingPage(), 4u);
    EXPECT_EQ(status.rippingDone(), 3u);
    EXPECT_EQ(status.storageFree(), 0x10000u);
    EXPECT_EQ(status.storageTotal(), 0xF4240u);
    EXPECT_EQ(status.secondStorageFree(), 0x100u);
    EXPECT_EQ(status.secondStorageTotal(), 0x400u);
    // The count is asserted first, because the rows read below mean nothing if fewer trays were
    // taken.
    ASSERT_EQ(status.trayCount(), 3u);
    EXPECT_EQ(status.trayCode(0), 12u);
    EXPECT_EQ(status.trayPaper(0), 4u);
    EXPECT_EQ(status.trayLoaded(0), 1u);
    EXPECT_EQ(status.trayCode(1), 1u);
    EXPECT_EQ(status.trayLoaded(1), 0u);
    EXPECT_EQ(status.trayCode(2), 15u);
    EXPECT_EQ(status.trayPaper(2), 9u);
}

TEST_F(CopierStatusTest, EmptyRepliesClearOnceThenFail)
{
    // A fresh record is reset: an empty reply is a failure at once.
    EXPECT_FALSE(ParseEmpty());

    ASSERT_TRUE(Parse(Full()));
    // Set to something other than -1 so that the reset below can be seen.
    status.fetchedJobListGeneration = 0x2A;
    // What an empty reply does depends on IsReset(). On a record with values it clears them and
    // succeeds; on one already reset it fails. A single lost reply therefore passes, and a second
    // in a row is reported.
    EXPECT_TRUE(ParseEmpty()) << "the first empty reply after a good one is accepted";
    EXPECT_TRUE(status.IsReset());
    EXPECT_EQ(status.stateWord(), 0u);
    EXPECT_EQ(status.trayCount(), 0u);
    EXPECT_EQ(status.fetchedJobListGeneration, -1);
    // An empty reply leaves the texts blank. A reply with a wrong version, by contrast, rebuilds
    // them from the zeroed values.
    for (std::size_t s = 0; s < kStatusTextSlotCount; ++s)
        EXPECT_TRUE(status.Text(static_cast<StatusTextSlot>(s)).empty()) << "slot " << s;
    EXPECT_FALSE(ParseEmpty()) << "the second in a row";

    // A length above the 512-byte buffer is read as an empty reply.
    ASSERT_TRUE(Parse(Full()));
    const std::string good = Reply(Full());
    // The buffer starts with a valid reply and is filled up with blanks, so the length passed to
    // Parse alone decides the result: 513 counts as empty, 512 is parsed.
    std::string big(600, ' ');
    big.replace(0, good.size(), good);
    EXPECT_TRUE(status.Parse(reinterpret_cast<const unsigned char*>(big.data()), 513, jobs, {}));
    EXPECT_TRUE(status.IsReset());
    EXPECT_FALSE(status.Parse(reinterpret_cast<const unsigned char*>(big.data()), 513, jobs, {}));
    // Exactly 512 bytes is a reply.
    EXPECT_TRUE(status.Parse(reinterpret_cast<const unsigned char*>(big.data()), 512, jobs, {}));
    EXPECT_EQ(status.stateWord(), 0x1200u);
}

TEST_F(CopierStatusTest, MarkerRules)
{
    const std::string list = test::HexList(Full().List());
    struct Case
    {
        const char* what;
        std::string body;
        bool ok;
    };
    // The first three rows lack a usable pair of markers and must reset the record. The others put
    // numbers or zero bytes around the markers, which must not be taken as values. The strings
    // with zero bytes need an explicit length, 13 and 11 here, since a literal would otherwise end
    // at its first zero.
    const Case cases[] = {
        {"no end marker", "%%BeginData\n" + list + "\n", false},
        {"no begin marker", "Data\n" + list + "\n%%EndData", false},
        {"begin only after the end", "%%EndData\n%%BeginData\n" + list + "\n%%EndData", false},
        {"the rest of the marker line is ignored", "%%BeginData: 9,9,9\n" + list + "\n%%EndData", true},
        {"text before the marker is ignored", "junk,5,5\r\n%%BeginData\n" + list + "\n%%EndData", true},
        {"zero bytes read as blanks",
         std::string("%%Begin\0Data\n", 13) + "%%BeginData\n" + list + std::string("\n\0%%EndData", 11),
         true},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(Parse(Full())); // a good record first, so a failure shows as a reset
        EXPECT_EQ(Parse(Framed(c.body)), c.ok) << c.what;
        EXPECT_EQ(status.IsReset(), !c.ok) << c.what;
        // The record held 0x1200 before this reply, so 0 proves a reset, and 0x1200 together with
        // IsReset() being false proves a successful parse.
        EXPECT_EQ(status.stateWord(), c.ok ? 0x1200u : 0u) << c.what;
    }

    // Values after the end marker are not part of the reply.
    ReplyValues v = Full();
    v.trays.clear();
    ASSERT_TRUE(Parse(Framed("%%BeginData\n" + test::HexList(v.List()) + "\n%%EndData,3,1,1,1")));
    EXPECT_EQ(status.trayCount(), 0u);
}

// The version is the second value, so the pause bits have already been read when the check fails.
// The whole record still goes back to zero, and nothing of the refused reply or of the good one
// before it remains.
TEST_F(CopierStatusTest, AWrongVersionResetsAndRebuildsTheTexts)
{
    ASSERT_TRUE(Parse(Full()));
    status.fetchedJobListGeneration = 7;
    ReplyValues v = Full();
    v.version = 4;
    EXPECT_FALSE(Parse(v));
    EXPECT_TRUE(status.IsReset());
    EXPECT_EQ(status.formatVersion(), 0u);
    EXPECT_EQ(status.pauseBits(), 0u) << "the value before the version is reset too";
    EXPECT_EQ(status.stateWord(), 0u);
    EXPECT_EQ(status.fetchedJobListGeneration, -1);
    // The texts of the zeroed record.
    EXPECT_EQ(status.Text(kSlotPause), "Ready");
    EXPECT_EQ(status.Text(kSlotState), "Idle");
    EXPECT_EQ(status.Text(kSlotModel), "Unknown copier");
    EXPECT_EQ(status.Text(kSlotStorage), "0 / 0");
    // Reset: an empty reply now fails.
    EXPECT_FALSE(ParseEmpty());
}

TEST_F(CopierStatusTest, ALongTokenEndsTheListAndTheValuesReadSoFarStand)
{
    ASSERT_TRUE(Parse(Full()));
    ReplyValues v = Full();
    v.stateWord = 0x3300;
    std::vector<std::uint32_t> list = v.List();
    // pause, version, group 1, value, type, state; then a token where the
    // state detail stands.
    std::string head = test::HexList({list.begin(), list.begin() + 6});

    // 61 zeros and "1A" make 63 characters, the longest token that is read. Leading zeros count
    // towards the length but do not change the value.
    const std::string t63 = std::string(61, '0') + "1A";
    ASSERT_EQ(t63.size(), 63u);
    ASSERT_TRUE(Parse(Framed(ReplyBody(head + "," + t63 + ",9"))));
    EXPECT_EQ(status.stateDetail(), 0x1Au) << "63 characters are a token";
    EXPECT_EQ(status.jobStorageFigure(), 9u);

    ASSERT_TRUE(Parse(Full()));
    // One more zero makes 64 characters, which ends the list. The call still succeeds, and neither
    // this token nor the 9 behind it is stored.
    const std::string t64 = "0" + t63;
    EXPECT_TRUE(Parse(Framed(ReplyBody(head + "," + t64 + ",9"))));
    EXPECT_FALSE(status.IsReset());
    EXPECT_EQ(status.stateWord(), 0x3300u) << "read before the long token";
    // The 7 comes from the full reply parsed just before, as does the 3 below. Without that reply,
    // values that were kept could not be told from values that were never set.
    EXPECT_EQ(status.stateDetail(), 7u) << "not read: the previous value stays";
    EXPECT_EQ(status.jobStorageFigure(), 3u);
    // The texts are rebuilt even though the list was cut short, so this one follows the new state
    // word.
    EXPECT_EQ(status.Text(kSlotState), "Paper jam");
}

TEST_F(CopierStatusTest, TokenReaderMatchesTheLibrarysHexConversion)
{
    // Covers signs, the 0x prefix, blanks, trailing characters and values too large for the type.
    // The literal with \xa0 is split in two, because a hex escape would otherwise take the
    // following 1 as one of its digits.
    const char* tokens[] = {"1a",
                            "1A",
                            " \t1f",
                            "0x1f",
                            "0X",
                            "0xg",
                            "x1",
                            "-1",
                            "+5",
                            "-",
                            "+-1",
                            "-0x10",
                            "g",
                            "12 34",
                            "1-2",
                            "ffffffff",
                            "100000000",
                            "123456789abc",
                            "fffffffffffffffffff",
                            "-fffffffffffffffffff",
                            "-8000000000000001",
                            "%%EndData",
                            "7%%EndData",
                            "\xa0"
                            "1",
                            "0009"};
    for (const char* t : tokens) {
        unsigned long expected = 0;
        // The expected result comes from the C library at run time and is not written out by hand.
        // Where sscanf converts nothing, ReadHexValue must return its second argument, so 0x5EED
        // marks "no number here".
        const bool read = std::sscanf(t, "%lx", &expected) == 1;
        EXPECT_EQ(CCopierStatus::ReadHexValue(t, 0x5EED),
                  read ? static_cast<std::uint32_t>(expected) : 0x5EEDu)
            << "token \"" << t << "\"";
    }
}

TEST_F(CopierStatusTest, ATokenWithoutDigitsRepeatsThePreviousValue)
{
    // First token without a digit: 0. Later ones repeat the token before.
    ASSERT_TRUE(Parse(Framed(ReplyBody("zz,5,1,0,3,3300,none,9"))));
    EXPECT_EQ(status.pauseBits(), 0u);
    EXPECT_EQ(status.stateWord(), 0x3300u);
    // The token "none" has no digits and takes over the state word before it. The 9 that follows
    // still lands in its own field, so a bad token uses up its place and does not shift the list.
    EXPECT_EQ(status.stateDetail(), 0x3300u);
    EXPECT_EQ(status.jobStorageFigure(), 9u);

    // Separators: runs of comma, full stop, CR and LF end one token.
    ASSERT_TRUE(Parse(Framed(ReplyBody("8,,5.1\r\n0,.3,\r\r2100"))));
    EXPECT_EQ(status.pauseBits(), 8u);
    EXPECT_EQ(status.copierType(), 3u);
    EXPECT_EQ(status.stateWord(), 0x2100u);

    // A zero byte reads as a blank, and blanks before the digits are skipped.
    using namespace std::string_literals;
    // The zero bytes are written with three octal digits, so that the 6 and the 3300 after them
    // stay separate characters. The s suffix keeps the text whole past its first zero byte.
    ASSERT_TRUE(Parse(Framed(ReplyBody("4,5,1,0,\0006,\0 \0003300"s))));
    EXPECT_EQ(status.copierType(), 6u);
    EXPECT_EQ(status.stateWord(), 0x3300u);
}

TEST_F(CopierStatusTest, GroupCountdown)
{
    struct Case
    {
        std::vector<std::uint32_t> group; // as sent after the count
        std::uint32_t count;
        std::uint32_t value; // expected groupValue
        std::uint32_t type;  // expected copierType (the token after the group)
    };
    // The group value keeps the last of the values counted. In the third row the count is 3 but
    // two values are sent, so the reader takes 11, 22 and then the copier type 3 as the group. The
    // type is then read from the next token, 5.
    const Case cases[] = {
        {{0x11}, 1, 0x11, 0x3},
        {{0x11, 0x22, 0x33}, 3, 0x33, 0x3},
        {{0x11, 0x22}, 3, 0x3, 0x5}, // the count eats the copier type token too
    };
    for (const Case& c : cases) {
        ReplyValues v = Full();
        v.copierType = 3;
        v.stateWord = 5;
        // The list is put together by hand, because the third row needs a count that disagrees
        // with the number of group values.
        std::vector<std::uint32_t> list = {0, 5, c.count};
        list.insert(list.end(), c.group.begin(), c.group.end());
        list.push_back(3); // copier type
        list.push_back(5); // state word
        list.push_back(6);
        list.push_back(7);
        ASSERT_TRUE(Parse(Framed(ReplyBody(test::HexList(list)))));
        EXPECT_EQ(status.groupCount(), c.count);
        EXPECT_EQ(status.groupValue(), c.value) << "count " << c.count;
        EXPECT_EQ(status.copierType(), c.type) << "count " << c.count;
    }

    // A count of 0 never runs down: the rest of the reply is the group.
    ASSERT_TRUE(Parse(Full()));
    // The earlier full reply supplies the values expected below. From this one the pause, version
    // and count are taken, and the remaining tokens are used up as group values without being
    // stored.
    ASSERT_TRUE(Parse(Framed(ReplyBody("0,5,0,1,2,3,4,5,6,7,8,9,A,B,C,D,E,F"))));
    EXPECT_EQ(status.groupCount(), 0u);
    EXPECT_EQ(status.groupValue(), 0xABu) << "keeps its previous value";
    EXPECT_EQ(status.copierType(), 0x0Eu);
    EXPECT_EQ(status.stateWord(), 0x1200u);
}

// The replies here build on one another: the rows expected after the second and third come from
// those before them, so the order of the steps matters.
TEST_F(CopierStatusTest, TrayTable)
{
    ReplyValues v = Full();
    v.trays = {{12, 4, 1}, {1, 1, 0}};
    ASSERT_TRUE(Parse(v));
    EXPECT_EQ(status.trayCount(), 2u);
    EXPECT_EQ(status.trayCode(1), 1u);
    EXPECT_EQ(status.trayPaper(1), 1u);
    EXPECT_EQ(status.trayLoaded(1), 0u);

    // A count of 0 stops the reading right after it: a stray tray behind it
    // leaves the table as it was.
    v.trays.clear();
    // With no trays the last value of the list is the tray count, here 0.
    std::vector<std::uint32_t> list = v.List();
    list.insert(list.end(), {9, 9, 9});
    ASSERT_TRUE(Parse(Framed(ReplyBody(test::HexList(list)))));
    EXPECT_EQ(status.trayCount(), 0u);
    // Tray 0 still has its old code although the count is 0. A caller has to check trayCount()
    // first, since the table is not cleared when the count shrinks.
    EXPECT_EQ(status.trayCode(0), 12u);

    // A count of 3 with one tray sent: the missing trays keep their values.
    list = v.List();
    // Overwrites the tray count at the end of the list, so that the reply announces 3 trays and
    // sends one.
    list.back() = 3;
    list.insert(list.end(), {2, 9, 1});
    ASSERT_TRUE(Parse(Framed(ReplyBody(test::HexList(list)))));
    EXPECT_EQ(status.trayCount(), 3u);
    EXPECT_EQ(status.trayCode(0), 2u);
    // This 1 was stored by the first reply of the test.
    EXPECT_EQ(status.trayCode(1), 1u);

    // Ten trays: the table keeps eight, the count says eight, and reading
    // stops there.
    v.trays.clear();
    // Code and paper both equal the tray's number starting from 1, so index 7, the last one kept,
    // must hold 8.
    for (std::uint32_t i = 1; i <= 10; ++i)
        v.trays.push_back({i, i, i % 2});
    ASSERT_TRUE(Parse(v));
    EXPECT_EQ(status.trayCount(), 8u);
    EXPECT_EQ(status.trayCode(7), 8u);
    EXPECT_EQ(status.trayPaper(7), 8u);
    EXPECT_EQ(status.trayCode(8), 0u) << "beyond the table";
}

TEST_F(CopierStatusTest, StateTexts)
{
    struct Case
    {
        std::uint32_t word;
        std::uint32_t detail;
        const char* text;
    };
    // The high byte picks the state. For 0x37 and 0x38 the low byte names the paper in its low
    // four bits and the tray in its high four: 0x38F9 is paper 9, A3, and tray 15, Paper deck. The
    // words 0x8000, 0x8088, 0x8001 and 0x8002 match as a whole. Otherwise bit 15 is dropped, so
    // 0xB300 reads as 0x3300 and 0x8003 as 0x0003, which is Idle.
    const Case cases[] = {
        {0x0000, 0, "Idle"},
        {0x00FF, 0, "Idle"},
        {0x1000, 0, "Busy"},
        {0x1200, 0, "Printing magenta"},
        {0x1900, 0, "Finishing"},
        {0x1A00, 0, "Unknown state (0x1A00)"},
        {0x2000, 0, "Offline"},
        {0x2500, 0, "Not connected"},
        {0x3000, 0, "Error"},
        {0x3300, 0, "Paper jam"},
        {0x3600, 0, "Toner waste full"},
        {0x3712, 0, "Paper missing: Executive in Tray 1"},
        {0x38F9, 0, "Paper missing: A3 in Paper deck"},
        {0x3900, 2, "No user identification"},
        {0x3900, 7, "Check the machine (code 7)"},
        {0x3A00, 0, "Load the counter"},
        {0x3D00, 0, "Duplex path full"},
        {0x3E00, 0, "Unknown state (0x3E00)"},
        {0x4000, 0, "Unknown state (0x4000)"},
        // The special words, whole; bit 15 on any other word is ignored.
        {0x8000, 0, "Print server starting up"},
        {0x8088, 0, "Print server busy"},
        {0x8001, 0, "No copier connected"},
        {0x8002, 0, "Copier not responding"},
        {0x8003, 0, "Idle"},
        {0xB300, 0, "Paper jam"},
        // Only the low 16 bits of the word count.
        {0x13300, 0, "Paper jam"},
        {0x18000, 0, "Print server starting up"},
    };
    for (const Case& c : cases) {
        ReplyValues v = Full();
        v.stateWord = c.word;
        v.stateDetail = c.detail;
        // Parsing has to come before the direct StateText call. That call receives the word alone,
        // while the text for 0x3900 also depends on the detail stored in the record.
        ASSERT_TRUE(Parse(v));
        EXPECT_EQ(status.StateText(c.word), c.text) << std::hex << c.word;
        EXPECT_EQ(status.Text(kSlotState), c.text) << std::hex << c.word;
    }
}

TEST_F(CopierStatusTest, MissingPaperAndTrayNamesFallBack)
{
    test::TempDir dir;
    const std::string path = dir.Path() + "/strings.txt";
    // A minimal catalog. Entry 25 is the pattern for missing paper, taking the paper name first
    // and the tray name second, and the name lists have few entries or just item 0.
    std::ofstream(path) << "[CopierStatus]\n25 = %s / %s\n[CD_PaperSizes]\n0 = ?\n1 = Letter\n"
                        << "[CD_TrayNames]\n0 = ?\n";
    CMessageCatalog small;
    ASSERT_TRUE(small.LoadFile(path));
    CCopierStatus s(small);
    // The low byte 0x01 means paper 1 and tray 0, and item 0 of the tray list is "?".
    EXPECT_EQ(s.StateText(0x3701), "Letter / ?");
    EXPECT_EQ(s.StateText(0x3712), "any paper / any tray") << "entries 1 and 2 have no text";
    // Code 1 is a valid tray code without a text, so the name is empty; the wording "any tray" is
    // put in by StateText. A code beyond the list is treated differently and takes item 0.
    EXPECT_EQ(s.TrayName(1), "");
    EXPECT_EQ(s.PaperName(1), "Letter");
    EXPECT_EQ(s.PaperName(16), "?") << "a code beyond the list names item 0";
}

TEST_F(CopierStatusTest, TrayAndPaperNames)
{
    EXPECT_EQ(status.TrayName(0), "Unknown tray");
    EXPECT_EQ(status.TrayName(12), "Manual feed");
    EXPECT_EQ(status.TrayName(15), "Paper deck");
    EXPECT_EQ(status.TrayName(16), "Unknown tray");
    // Read as a signed number this would be -1 and would pass a check of the upper bound alone.
    EXPECT_EQ(status.TrayName(0xFFFFFFFF), "Unknown tray");
    EXPECT_EQ(status.PaperName(4), "A4");
    EXPECT_EQ(status.PaperName(99), "Unknown size");
}

TEST_F(CopierStatusTest, PauseModelAndFigureSlots)
{
    struct Case
    {
        std::uint32_t pause, word, type;
        const char* pauseText;
        const char* model;
    };
    // Of the pause bits, 4 means pending, 8 paused and both together not available. The row with
    // 0x2500 gives "Not available" with no pause bit set, so the state word can decide this text
    // too. In the last row the bits of 0x3 are masked away and leave "Ready".
    const Case cases[] = {
        {0x0, 0x0000, 0, "Ready", "Unknown copier"},
        {0x4, 0x1200, 1, "Pause pending", "Brisa CL-30/CL-35"},
        {0x8, 0x1200, 14, "Paused", "Halvard D40"},
        {0xC, 0x1200, 7, "Not available", "Brisa CL-80"},
        {0x0, 0x2500, 15, "Not available", "Unknown copier"}, // type 15 has the catalog's item 16
        {0x3, 0x0000, 12, "Ready", "Halvard 79S"},
    };
    for (const Case& c : cases) {
        ReplyValues v = Full();
        v.pause = c.pause;
        v.stateWord = c.word;
        v.copierType = c.type;
        ASSERT_TRUE(Parse(v));
        EXPECT_EQ(status.Text(kSlotPause), c.pauseText) << c.pause << " " << c.word;
        EXPECT_EQ(status.Text(kSlotModel), c.model) << c.type;
        EXPECT_EQ(status.copierType(), c.type);
    }

    ReplyValues v = Full();
    v.jobStorageFigure = 0;
    v.printFigure1 = 0;
    v.printFigure2 = 12;
    v.printFigure3 = 1234567;
    // The second argument is the server text, which is expected unchanged in its slot. In C++
    // source each backslash is written twice, so the text begins with two.
    ASSERT_TRUE(Parse(Reply(v), "\\\\tq80\\ORVELLIAN via LPT1:"));
    EXPECT_EQ(status.Text(kSlotJobStorage), "0");
    // A print figure of 0 gives an empty text, whereas the job storage figure of 0 above is shown
    // as "0".
    EXPECT_EQ(status.Text(kSlotPrintFigure1), "");
    EXPECT_EQ(status.Text(kSlotPrintFigure2), "12");
    EXPECT_EQ(status.Text(kSlotPrintFigure3), "1234567") << "figures are not grouped";
    EXPECT_EQ(status.Text(kSlotServer), "\\\\tq80\\ORVELLIAN via LPT1:");
}

TEST_F(CopierStatusTest, JobAndStorageSlots)
{
    ReplyValues v = Full();
    v.rippingJobId = 17;
    v.rippingPage = 4;
    v.rippingDone = 1500;
    v.storageTotal = 1000000;
    v.storageFree = 10000;
    v.secondStorageTotal = 0;
    v.secondStorageFree = 0;

    // Neither job in the table: the ripping texts and both printing texts are empty.
    ASSERT_TRUE(Parse(v));
    // The stub notes which job number it was asked for, so this shows that the ripping job id from
    // the reply is the key of the lookup.
    EXPECT_EQ(jobs.askedNumber, 17u);
    // The reply does carry page 4 and 1500 done, but without a job in the table the page and
    // progress stay empty as well.
    for (StatusTextSlot s :
         {kSlotRippingName, kSlotPrintingName, kSlotPrintingState, kSlotRippingPage, kSlotRippingProgress})
        EXPECT_EQ(status.Text(s), "") << s;
    EXPECT_EQ(status.RippingJobCount(), 0u);
    // The reply sends free and total, and the text shows used and total: 1,000,000 - 10,000 =
    // 990,000.
    EXPECT_EQ(status.Text(kSlotStorage), "990,000 / 1,000,000");
    EXPECT_EQ(status.Text(kSlotSecondStorage), "0 / 0");

    jobs.ripping = RippingJobInfo{"brochure.ps", 1234567};
    // Has to equal the reply's rippingJobId for the stub to hand out the job.
    jobs.rippingNumber = 17;
    jobs.printing = PrintingJobInfo{"letter.ps", "Printing"};
    ASSERT_TRUE(Parse(v));
    EXPECT_EQ(status.Text(kSlotRippingName), "brochure.ps");
    EXPECT_EQ(status.RippingJobCount(), 1234567u);
    EXPECT_EQ(status.Text(kSlotRippingPage), "Page 4");
    // The 1,500 comes from the reply and the 1,234,567 from the job table, so the progress needs
    // both sources.
    EXPECT_EQ(status.Text(kSlotRippingProgress), "1,500 / 1,234,567");
    EXPECT_EQ(status.Text(kSlotPrintingName), "letter.ps");
    EXPECT_EQ(status.Text(kSlotPrintingState), "Printing");

    // A ripping job without a name counts as none for the page and progress.
    jobs.ripping = RippingJobInfo{"", 10};
    ASSERT_TRUE(Parse(v));
    EXPECT_EQ(status.Text(kSlotRippingPage), "");
    EXPECT_EQ(status.Text(kSlotRippingProgress), "");

    // Texts are cut to 255 characters.
    jobs.printing = PrintingJobInfo{std::string(300, 'n'), "Printing"};
    // The limit is tried on two sources at once: the job name from the table, 300 characters, and
    // the server text passed in, 400.
    ASSERT_TRUE(Parse(Reply(v), std::string(400, 's')));
    EXPECT_EQ(status.Text(kSlotPrintingName).size(), 255u);
    EXPECT_EQ(status.Text(kSlotServer).size(), 255u);
}

// Commas go in after every three digits counted from the right, and none is put in front: 123
// stays as it is. The last value is the largest 32-bit number and needs three commas. The storage
// and progress texts show the same grouping, the print figures do not.
TEST(CopierStatusHelpers, GroupedNumbers)
{
    const std::pair<std::uint32_t, const char*> cases[] = {{0, "0"},
                                                           {123, "123"},
                                                           {1000, "1,000"},
                                                           {123456, "123,456"},
                                                           {1234567, "1,234,567"},
                                                           {4294967295u, "4,294,967,295"}};
    for (auto [n, text] : cases)
        EXPECT_EQ(GroupedNumber(n), text);
}

} // namespace
} // namespace kestrel
