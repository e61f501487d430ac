// Job control files: ticket paths, the body of a fetched ticket, control file
// names (never the same name twice in quick succession), the job-action
// contents and the reprint content with its limit.
#include "base/MessageCatalog.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/ControlFiles.h"

#include <gtest/gtest.h>
#include <set>
#include <string>

namespace kestrel {
namespace {

TEST(ControlFiles, TicketPath)
{
    EXPECT_EQ(TicketPath(7), "/orvellia/queue/000007.jtk");
    EXPECT_EQ(TicketPath(42), "/orvellia/queue/000042.jtk");
    EXPECT_EQ(TicketPath(123456), "/orvellia/queue/123456.jtk");
    EXPECT_EQ(TicketPath(1234567), "/orvellia/queue/123456.jtk");
    EXPECT_EQ(TicketPath(0), "/orvellia/queue/000000.jtk");
    EXPECT_EQ(TicketPath(4294967295u), "/orvellia/queue/429496.jtk");
}

TEST(ControlFiles, TicketBody)
{
    struct Case
    {
        const char* why;
        std::string received;
        std::string body;
    };
    std::string lfLast = "%%X" + std::string(4092, ' ') + "\n"; // its line feed at 4095
    std::string lfBeyond = "%%X" + std::string(4093, ' ') + "\n=CP=1";
    const Case cases[] = {
        {"after the %% line, CR LF kept", "%%X\n-PS=3\r\n", "-PS=3\r\n"},
        {"lines before it skipped", "%!\n%%Y\n=CP=1", "=CP=1"},
        {"%% anywhere in a line", "head %%\n=CP=1\n", "=CP=1\n"},
        {"no %%", "=CP=1\n", ""},
        {"no line feed after %%", "%%X", ""},
        {"the line feed last in the buffer", lfLast, ""},
        {"the line feed beyond 4096 bytes", lfBeyond, ""},
        {"a zero byte ends the text", std::string("%%X\n=CP=1\0,PS=2", 16), "=CP=1"},
        {"a zero byte before the line feed", std::string("%%X\0\n=CP=1", 10), ""},
        {"nothing received", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(TicketBody(c.received), c.body);
    }
}

TEST(ControlFiles, NamesNeverRepeatInQuickSuccession)
{
    CControlFileNamer names(12345);
    EXPECT_EQ(names.MakeControlFileName(), "/inq/control/00012345.prt");
    // Every one of the 32768 numbers before one comes round again, all in the
    // eight-digit form of 0 to 32767.
    std::set<std::string> seen{"/inq/control/00012345.prt"};
    for (std::uint32_t i = 1; i < CControlFileNamer::kNumbers; ++i) {
        std::string name = names.MakeControlFileName();
        ASSERT_EQ(name.size(), CControlFileNamer::kNameLength);
        ASSERT_TRUE(name.starts_with("/inq/control/000") && name.ends_with(".prt")) << name;
        ASSERT_TRUE(seen.insert(name).second) << name;
    }
    EXPECT_TRUE(seen.contains("/inq/control/00000000.prt"));
    EXPECT_TRUE(seen.contains("/inq/control/00032767.prt"));
    EXPECT_EQ(names.MakeControlFileName(), "/inq/control/00012345.prt");

    EXPECT_EQ(CControlFileNamer(32768 + 5).NextNumber(), 5u);
    // Two namers made one after the other (a console started twice within a
    // second) draw their starting points apart most of the time; the names
    // of one namer never meet.
    CControlFileNamer drawn;
    EXPECT_LT(drawn.NextNumber(), CControlFileNamer::kNumbers);
    EXPECT_NE(drawn.MakeControlFileName(), drawn.MakeControlFileName());
}

TEST(ControlFiles, JobActionContents)
{
    EXPECT_EQ(JobActionContent(JobAction::kStop, "X,", 9), "X,9");
    EXPECT_EQ(JobActionContent(JobAction::kPause, "P", 9), "P");
    EXPECT_EQ(JobActionContent(JobAction::kResume, "R", 9), "R");
    EXPECT_EQ(JobActionContent(JobAction::kDelete, "D", 4294967295u), "D4294967295");
    EXPECT_EQ(JobActionContent(JobAction::kMove, "M", 12, true), "M12,3,1");
    EXPECT_EQ(JobActionContent(JobAction::kMove, "M", 12, false), "M12,5,1");

    // With the shipped catalog's command words.
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    EXPECT_EQ(JobActionContent(catalog, JobAction::kPause, 3), "%%CAI_CONTROL_TAG:PAUSE-PRINTER");
    EXPECT_EQ(JobActionContent(catalog, JobAction::kResume, 3), "%%CAI_CONTROL_TAG:RESUME-PRINTER");
    EXPECT_EQ(JobActionContent(catalog, JobAction::kStop, 3), "%%CAI_CONTROL_TAG:STOP-JOB,3");
    EXPECT_EQ(JobActionContent(catalog, JobAction::kDelete, 3), "%%CAI_CONTROL_TAG:DELETE-JOB,3");
    EXPECT_EQ(JobActionContent(catalog, JobAction::kMove, 3, true), "%%CAI_CONTROL_TAG:MOVE-JOB,3,3,1");
}

TEST(ControlFiles, ReprintContent)
{
    EXPECT_EQ(ReprintContent(1234, "PS-3,CP=1"), "%%CAI_CONTROL_TAG:REPRINT-JOB,1234,PS-3,CP=1");
    // No options: the content ends with the comma after the job number.
    EXPECT_EQ(ReprintContent(7, ""), "%%CAI_CONTROL_TAG:REPRINT-JOB,7,");
    // The longest option string fits; one more character is refused, not cut.
    const std::string longest(kMaxReprintOptions, 'x');
    std::optional<std::string> c = ReprintContent(4294967295u, longest);
    ASSERT_TRUE(c);
    EXPECT_LE(c->size(), kMaxControlContent);
    EXPECT_TRUE(c->ends_with(longest));
    EXPECT_FALSE(ReprintContent(1, longest + "x"));
}

} // namespace
} // namespace kestrel
