// The job table: reading job list files (the leading character, the 100-job
// cap, missing marker, short and broken files, numbers out of range, long
// lines), the lookups of the copier status page, and the job list page's
// cell texts.
#include "admin/Rights.h"
#include "base/MessageCatalog.h"
#include "views/JobTable.h"
#include "zone_scope.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace kestrel {
namespace {

// The position is the state number that the table looks up: a printing job (0x08) gives entry 4,
// "P", a finishing one (0x10) entry 5, "F", and a job with the error bit entry 8, "E". Reordering
// the list breaks the state names expected of FindPrintingJob.
const std::array<std::string, CJobTable::kStateNames> kNames = {"W", "Sp", "Q", "R", "P", "F", "C", "U", "E"};

// 2024-03-05 14:07:09 UTC
constexpr long kStamp = 1709647629;

// Each test gets a fresh table that holds no jobs until Parse is called. The rights can be changed
// between two Parse calls, and the next Parse works with the new ones.
class JobTableTest : public ::testing::Test
{
protected:
    // The locale is spelled out by hand, so the expected "2024-03-05" and "14:07:09" do not depend
    // on the settings of the machine that runs the tests. The formats must be built before the
    // first Parse, which hands them to the table.
    void SetUp() override
    {
        LocaleDateTimeInfo locale;
        locale.shortDatePattern = "yyyy-MM-dd";
        locale.timePattern = "HH:mm:ss";
        locale.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
        locale.amMarker = "AM";
        locale.pmMarker = "PM";
        formats = BuildDateTimeFormats(locale);
        // The Operator sees and may act on everything.
        for (const char* r :
             {"view_pq_own", "view_pq_others", "view_pq_noown", "view_hq_own", "view_hq_others",
              "view_hq_noown", "reprint_pq_jobs", "stop_pq_jobs", "move_pq_jobs", "del_pq_jobs",
              "reprint_hq_jobs", "stop_hq_jobs", "move_hq_jobs", "del_hq_jobs"})
            rights.Set(r, 0x2);
    }
    // Each call replaces the jobs of the call before, which the loops over many files rely on.
    // With the default level nothing is dropped for lack of rights; a test about rights passes
    // another level or changes the rights first.
    void Parse(const std::string& file, std::int32_t level = kAccessOperator)
    {
        table.Parse(file, JobListContext{rights, level, "", formats});
    }

    ConsoleDateTimeFormats formats;
    CRightsTable rights;
    CJobTable table{kNames};

private:
    // The stamp 1709647629 reads 14:07:09 only in UTC. As a member, the zone is set before SetUp
    // runs and stays in force for the whole test.
    test::ZoneScope mZone{"UTC0"};
};

// One job line as the server writes it (without the leading character).
std::string Line(unsigned flags, unsigned queue, unsigned number, const std::string& name = "Title",
                 const std::string& owner = "ann", const std::string& creator = "Writer", long count = 3)
{
    // The name is the fourth argument but the last of the ten fields. Counted from 0, the creator
    // is field 6 and "PostScript" field 8, which the record holds as text6 and text8. Quotes
    // inside a text are not escaped, and the tests of malformed lines make use of that.
    return std::to_string(flags) + "," + std::to_string(queue) + "," + std::to_string(number) + "," +
           std::to_string(kStamp) + ",\"2024-03-05 14:07:09\"," + std::to_string(count) + ",\"" + creator +
           "\",\"" + owner + "\",\"PostScript\",\"" + name + "\"\n";
}

// A served list: a comment, the marker, then the lines, each after the first
// led by a blank.
std::string List(const std::vector<std::string>& lines)
{
    std::string out = "% job list\n%%BeginData\n";
    // The blank is the one character that the reader skips after a kept job. Without it, the
    // second line would lose the first digit of its flags.
    for (std::size_t i = 0; i < lines.size(); ++i)
        out += (i ? " " : "") + lines[i];
    return out;
}

// Walks the slots from 0 up to UsedCount, so it relies on the used slots lying together at the
// front, in the order of the file.
std::vector<std::uint32_t> Numbers(const CJobTable& t)
{
    std::vector<std::uint32_t> n;
    for (std::size_t i = 0; i < t.UsedCount(); ++i)
        n.push_back(t.Slot(i).jobNumber);
    return n;
}

TEST_F(JobTableTest, ReadsTheFieldsOfEachLine)
{
    Parse(List({Line(0x08, 1, 17, "Report", "   ann", "Writer", 12), Line(0x44, 5, 18)}));
    ASSERT_EQ(table.UsedCount(), 2u);
    const JobRecord& j = table.Slot(0);
    // 0x08 from the file plus 0x8000, the bit that marks a slot as used. The stored flags
    // therefore differ from those in the line.
    EXPECT_EQ(j.flags, 0x8008);
    EXPECT_TRUE(j.InUse());
    EXPECT_EQ(j.queue, 1);
    EXPECT_EQ(j.jobNumber, 17u);
    EXPECT_EQ(j.dateText.View(), "2024-03-05");
    EXPECT_EQ(j.timeText.View(), "14:07:09");
    EXPECT_EQ(j.count, 12u);
    EXPECT_EQ(j.text6.View(), "Writer");
    EXPECT_EQ(j.owner.View(), "ann"); // leading blanks removed
    EXPECT_EQ(j.text8.View(), "PostScript");
    EXPECT_EQ(j.name.View(), "Report");
    // One bit for each of reprint, stop, move and delete, all open to the Operator here. Delete is
    // 0x8, as the mask 0x7 in ActionMasksAndReset shows.
    EXPECT_EQ(j.actionMask, 0xFu);
    EXPECT_EQ(table.Slot(1).flags, 0x8044);
    EXPECT_EQ(table.Slot(1).queue, 5);
    EXPECT_FALSE(table.Slot(2).InUse());
}

TEST_F(JobTableTest, TheLeadingCharacterFollowsTheFirstKeptJob)
{
    // A dropped first line (queue 0): the next is read without skipping.
    Parse("%%BeginData\n" + Line(0x02, 0, 1) + Line(0x02, 1, 2) + "x" + Line(0x02, 1, 3));
    EXPECT_EQ(Numbers(table), (std::vector<std::uint32_t>{2, 3}));
    // The job number alone would not show a wrong skip: ",1,2,..." still gives queue 1 and job 2,
    // but its flags would read 0 and be stored as 0x8000.
    EXPECT_EQ(table.Slot(0).flags, 0x8002);

    // After a kept job one character is skipped, whatever it is; a line
    // without it loses its first digit.
    Parse("%%BeginData\n" + Line(0x02, 1, 1) + Line(12, 1, 2));
    ASSERT_EQ(table.UsedCount(), 2u);
    EXPECT_EQ(table.Slot(1).flags, 0x8002); // "12" read as "2"

    // A line dropped by the rights (a User sees nothing here) does not
    // count as kept either.
    rights.Set("view_pq_others", 0x4);
    // 0x4 is the User's bit, so a User now sees jobs of other owners but still none without an
    // owner. Job 1 is dropped, job 2 is read from its first character, and the blank before job 3
    // is skipped because job 2 was kept.
    Parse("%%BeginData\n" + Line(0x02, 1, 1, "T", "") + Line(0x02, 1, 2, "T", "bob") + " " +
              Line(0x02, 1, 3, "T", "carl"),
          kAccessUser);
    EXPECT_EQ(Numbers(table), (std::vector<std::uint32_t>{2, 3}));
    // Seeing a job and acting on it are separate rights: the User may view these jobs, but no
    // action is open to that level.
    EXPECT_EQ(table.Slot(0).actionMask, 0u);
}

TEST_F(JobTableTest, AtMostOneHundredJobs)
{
    std::vector<std::string> lines;
    for (unsigned i = 1; i <= 150; ++i)
        lines.push_back(Line(0x02, 1, i));
    Parse(List(lines));
    // The first 100 lines win and the other 50 are ignored. Slot(100), one past the last job, must
    // still be readable and report itself unused.
    ASSERT_EQ(table.UsedCount(), 100u);
    EXPECT_EQ(table.Slot(99).jobNumber, 100u);
    EXPECT_FALSE(table.Slot(100).InUse());
}

TEST_F(JobTableTest, WhereTheJobsStart)
{
    struct Case
    {
        const char* what;
        std::string file;
        std::vector<std::uint32_t> expected;
    };
    const std::string one = Line(0x02, 1, 7);
    // Without a marker the first line is given up as a heading, whatever it holds, so a job in
    // that place would be lost.
    const Case cases[] = {
        {"marker after a comment", "% c\n%%BeginData\n" + one, {7}},
        {"marker at the very start", "%%BeginData\n" + one, {7}},
        {"marker with text after it", "%%BeginData: jobs\n" + one, {7}},
        {"no marker: after the first line feed", "whatever\n" + one, {7}},
        {"no marker and no line feed: nothing", one.substr(0, one.size() - 1), {}},
        {"empty file", "", {}},
        {"marker alone", "%%BeginData\n", {}},
        {"20 bytes after the marker line: nothing", "%%BeginData\n" + std::string(20, 'x'), {}},
    };
    for (const Case& c : cases) {
        Parse(c.file);
        EXPECT_EQ(Numbers(table), c.expected) << c.what;
    }
}

TEST_F(JobTableTest, AShortRestEndsTheReading)
{
    // The shortest job line (25 bytes and its lead) is still read; a rest of
    // 20 bytes or fewer is not looked at.
    const std::string shortest = "1,1,9,0,\"\",1,\"\",\"\",\"\",\"\"\n";
    // After job 1 there are 1 + 25 + 20 = 46 bytes left, so job 9 is read. Then only the 20 blanks
    // remain, and the reading stops.
    Parse("%%BeginData\n" + Line(0x02, 1, 1) + " " + shortest + std::string(20, ' '));
    EXPECT_EQ(Numbers(table), (std::vector<std::uint32_t>{1, 9}));
}

TEST_F(JobTableTest, BrokenOffLinesNeverReadPastTheData)
{
    // Every prefix of a three-job list: the complete lines in it are kept,
    // the one that breaks off ends the reading.
    const std::string head = "%%BeginData\n";
    const std::vector<std::string> lines = {Line(0x02, 1, 1), Line(0x02, 1, 2), Line(0x02, 1, 3)};
    // The comment line is cut away so that the file begins with the marker line and head.size() is
    // the offset of the first job.
    const std::string file = List(lines).substr(std::string("% job list\n").size());
    // The loop includes cut == file.size(), so the whole list is checked as well as every broken
    // one.
    for (std::size_t cut = 0; cut <= file.size(); ++cut) {
        const std::string prefix = file.substr(0, cut);
        std::size_t complete = 0, end = head.size();
        for (std::size_t i = 0; i < lines.size(); ++i) {
            end += (i ? 1 : 0) + lines[i].size();
            if (end <= cut)
                complete = i + 1;
        }
        Parse(prefix);
        EXPECT_EQ(table.UsedCount(), complete) << "cut at " << cut;
    }
}

TEST_F(JobTableTest, MalformedLines)
{
    struct Case
    {
        const char* what;
        std::string body;
        std::vector<std::uint32_t> expected;
    };
    const std::string good = Line(0x02, 1, 5);
    // The runs of 40 blanks keep the rest longer than 20 bytes. Otherwise the rule for a short
    // rest would end the reading and the broken line would never be looked at. A good line placed
    // after a bad one shows that the reader finds the next line again.
    const Case cases[] = {
        {"no comma anywhere after it", good + " 1 1 6 " + std::string(40, ' ') + "\n", {5}},
        {"a quote that never closes", good + " 1,1,6,0,\"never closed,1," + std::string(40, ' ') + "\n", {5}},
        {"no line feed at the end",
         good + " " + Line(0x02, 1, 6).substr(0, Line(0x02, 1, 6).size() - 1),
         {5}},
        {"text instead of numbers reads 0 (queue 0: dropped)",
         "a,b,c,d,\"x\",e,\"c\",\"o\",\"k\",\"n\"\n" + good,
         {5}},
        {"a quote in the title (the last field) is kept",
         Line(0x02, 1, 7, "He said \"hi\"") + " " + good,
         {7, 5}},
        {"a quote in the owner shifts the later fields, within bounds",
         Line(0x02, 1, 7, "T", "o\"x") + " " + good,
         {7, 5}},
    };
    for (const Case& c : cases) {
        Parse("%%BeginData\n" + c.body);
        EXPECT_EQ(Numbers(table), c.expected) << c.what;
    }
}

TEST_F(JobTableTest, NumbersOutOfRange)
{
    // 65537 is 65536 + 1 and leaves queue 1; 4294967301 is 2^32 + 5 and leaves job 5. Both lines
    // must end up with a queue other than 0, or they would be dropped.
    Parse("%%BeginData\n"
          "99999999999999999999999,65537,4294967301,99999999999999999,\"\",-1,\"c\",\"o\",\"k\",\"n\"\n"
          " 3,1,-1,-99999999999999999999,\"\",4294967296,\"c\",\"o\",\"k\",\"n\"\n");
    ASSERT_EQ(table.UsedCount(), 2u);
    const JobRecord& a = table.Slot(0);
    EXPECT_EQ(a.flags, 0xFFFF);      // held at the largest number, low 16 bits, in use
    EXPECT_EQ(a.queue, 1);           // 65537: low 16 bits
    EXPECT_EQ(a.jobNumber, 5u);      // low 32 bits
    EXPECT_TRUE(a.dateText.Empty()); // a time that cannot be shown shows nothing
    EXPECT_EQ(a.count, 0xFFFFFFFFu);
    const JobRecord& b = table.Slot(1);
    // A job number of -1 is stored with all 32 bits set, and the job is still kept.
    EXPECT_EQ(b.jobNumber, 0xFFFFFFFFu);
    // 4294967296 is 2^32, whose low 32 bits are all 0.
    EXPECT_EQ(b.count, 0u);
    EXPECT_TRUE(b.timeText.Empty());
}

TEST_F(JobTableTest, LongTextsAreCutToTheirFields)
{
    const std::string huge(64 * 1024, 'n');
    // The second, ordinary line shows that the reader goes on at the right place after texts far
    // longer than their fields.
    Parse(List({Line(0x02, 1, 1, huge, std::string(70, ' ') + std::string(70, 'o'), huge),
                Line(0x02, 1, 2, "%s%n%x")}));
    ASSERT_EQ(table.UsedCount(), 2u);
    EXPECT_EQ(table.Slot(0).name.View(), std::string(63, 'n'));
    EXPECT_EQ(table.Slot(0).text6.View(), std::string(63, 'n'));
    // The owner is cut to its field first, then its leading blanks go.
    EXPECT_EQ(table.Slot(0).owner.View(), "");
    // Text from whoever printed is only ever shown.
    EXPECT_EQ(table.Slot(1).name.View(), "%s%n%x");

    Parse(List({Line(0x02, 1, 1, "T", std::string(10, ' ') + std::string(70, 'o'))}));
    // The field holds 63 characters: 10 blanks and 53 of the 70 letters. Removing the blanks
    // afterwards leaves 53. Trimming first would have given 63.
    EXPECT_EQ(table.Slot(0).owner.View(), std::string(53, 'o'));
}

TEST_F(JobTableTest, ActionMasksAndReset)
{
    rights.Set("del_pq_jobs", 0x0);
    Parse(List({Line(0x02, 1, 11), Line(0x02, kQueueStored, 12)}));
    // 0xF without the delete bit 0x8, because the mask 0x0 closes del_pq_jobs to the Operator.
    EXPECT_EQ(table.FindActionMask(11), 0x7u);
    EXPECT_EQ(table.FindActionMask(12), 0u); // stored forms: delete needs admin
    // An unknown job number gives the same 0 as a job without any allowed action, so a caller
    // cannot tell the two apart by the mask.
    EXPECT_EQ(table.FindActionMask(99), 0u);
    EXPECT_EQ(table.FindUsedSlot(12), 1u);
    EXPECT_FALSE(table.FindUsedSlot(0)); // unused slots hold job number 0
    // The Administrator gets all four actions although del_pq_jobs is still 0x0: that level is not
    // bound by the mask in the rights table.
    Parse(List({Line(0x02, 1, 11)}), kAccessAdministrator);
    EXPECT_EQ(table.FindActionMask(11), 0xFu);
    table.Reset();
    EXPECT_EQ(table.UsedCount(), 0u);
    EXPECT_EQ(table.FindActionMask(11), 0u);
}

TEST(JobTable, StateIndex)
{
    // The highest of the low six bits decides: 0x803F has all of them and gives 6. The error bit
    // 0x40 is ignored beside them, so 0x8044 gives 3. With none of the six set, the bits 0xC0 come
    // back as they are, so the index can be 0x40, 0x80 or 0xC0 and must be bounded before it is
    // used on an array.
    const std::pair<std::uint16_t, unsigned> cases[] = {
        {0x0000, 0}, {0x8001, 1}, {0x8002, 2}, {0x8004, 3},    {0x8008, 4},    {0x8010, 5},    {0x8020, 6},
        {0x803F, 6}, {0x8044, 3}, {0x8048, 4}, {0x8040, 0x40}, {0x8080, 0x80}, {0x80C0, 0xC0}, {0x8000, 0},
    };
    for (auto [flags, index] : cases)
        EXPECT_EQ(JobStateIndex(flags), index) << std::hex << flags;
}

// Adds nothing to the fixture; GoogleTest groups tests by class name, so the lookups get a suite
// of their own with the same rights, zone and table.
class JobLookupTest : public JobTableTest
{
};

TEST_F(JobLookupTest, RippingAndPrintingJobs)
{
    Parse(List({Line(0x08, 1, 1, "Printing"), Line(0x04, 1, 2, "Ripping", "o", "c", 40),
                Line(0x84, 1, 3, "Marked"), Line(0x24, kQueueStored, 4, "Stored"), Line(0x02, 1, 5)}));
    ASSERT_TRUE(table.FindRippingJob(2));
    EXPECT_EQ(table.FindRippingJob(2)->name, "Ripping");
    EXPECT_EQ(table.FindRippingJob(2)->count, 40u);
    EXPECT_TRUE(table.FindRippingJob(3));  // 0x80 marks ripping too
    EXPECT_FALSE(table.FindRippingJob(4)); // 0x20 excludes
    EXPECT_FALSE(table.FindRippingJob(5)); // queued
    EXPECT_FALSE(table.FindRippingJob(0)); // unused slots never match
    ASSERT_TRUE(table.FindPrintingJob());
    EXPECT_EQ(table.FindPrintingJob()->name, "Printing");
    EXPECT_EQ(table.FindPrintingJob()->stateName, "P");

    struct Case
    {
        unsigned flags;
        std::optional<std::string> state;
    };
    // Printing, finishing and error all count as the printing job. Error wins over the state: 0x48
    // has state index 4 but gives "E", not "P". The bit 0x20 rules a job out even when 0x08 is
    // set, as 0x28 shows.
    const Case cases[] = {{0x08, "P"},          {0x10, "F"},          {0x48, "E"},         {0x40, "E"},
                          {0x02, std::nullopt}, {0x28, std::nullopt}, {0x04, std::nullopt}};
    for (const Case& c : cases) {
        Parse(List({Line(c.flags, 1, 1, "Job")}));
        auto printing = table.FindPrintingJob();
        // Both sides become an optional string, so a case that expects no job is compared in the
        // same way as one that expects a state.
        EXPECT_EQ(printing ? std::optional<std::string>(printing->stateName) : std::nullopt, c.state)
            << std::hex << c.flags;
    }
    table.Reset();
    EXPECT_FALSE(table.FindPrintingJob());
}

TEST(JobTable, NamesFromTheShippedCatalog)
{
    CMessageCatalog catalog;
    // Without the catalog the comparisons below would say nothing about the shipped texts, so the
    // test stops here.
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    CJobTable table(catalog);
    for (std::size_t i = 0; i < CJobTable::kStateNames; ++i)
        EXPECT_EQ(table.StateName(i), CatalogText(catalog, kSecJobDetails, 60 + static_cast<int>(i)));
    // The valid indexes are 0 to 8; one past the end gives an empty text instead of reading
    // outside the array.
    EXPECT_EQ(table.StateName(9), "");

    const JobListTexts texts = JobListTexts::FromCatalog(catalog);
    // The state name sits in a slot of 15 characters while the catalog text is uncut, so this
    // holds only as long as the shipped text fits. The same goes for the error name below.
    EXPECT_EQ(texts.stateNames[2].View(), CatalogText(catalog, kSecJobDetails, 2));
    // The error names lie 8 entries after the plain ones: 3 + 8 = 11. The queue names follow the
    // same pattern from 50, so queue 5 is entry 55.
    EXPECT_EQ(texts.errorStateNames[3].View(), CatalogText(catalog, kSecJobDetails, 11));
    EXPECT_EQ(texts.queueNames[5], CatalogText(catalog, kSecJobDetails, 55));
    EXPECT_EQ(texts.noName, CatalogText(catalog, kSecJobDetails, 17));
}

// ---- the job list page's cells

JobListTexts Texts()
{
    // All the names differ, so a wrong index or a mix-up of plain and error names shows up in the
    // cell. Both lists share one index: entry 3 is "Ripping" in one and "RIP error" in the other.
    JobListTexts t;
    const char* states[] = {"Waiting",  "Spooling",  "Queued",    "Ripping",
                            "Printing", "Finishing", "Completed", "Unknown"};
    const char* errors[] = {"Error",       "Spool error",  "Queue error",    "RIP error",
                            "Print error", "Finish error", "Ended in error", "Last error"};
    for (std::size_t i = 0; i < 8; ++i) {
        t.stateNames[i].Assign(states[i]);
        t.errorStateNames[i].Assign(errors[i]);
    }
    t.stateNames[6].Assign("A state name longer than fifteen"); // slots hold 15 characters
    // Seven names, for queues 0 to 6; a record with a higher queue number gets an empty cell.
    t.queueNames = {"P0", "P1", "P2", "P3", "P4", "Hold", "Stored"};
    t.noName = "(no name)";
    return t;
}

// Builds a record without the parser, so texts keep leading blanks that Parse would have removed
// from an owner. The used bit is added here, and callers pass only the state bits.
JobRecord Job(std::uint16_t flags, std::uint16_t queue, std::string_view name = "Title")
{
    JobRecord j;
    j.flags = static_cast<std::uint16_t>(flags | kJobSlotInUse);
    j.queue = queue;
    j.jobNumber = 4;
    j.name.Assign(name);
    j.dateText.Assign("2024-03-05");
    j.timeText.Assign("14:07:09");
    j.count = 12;
    j.owner.Assign("ann");
    j.text6.Assign("Writer");
    return j;
}

TEST(JobRowCells, AllColumns)
{
    // The expected list fixes the order of the columns. The job number, 4 here, is not among the
    // cells.
    const JobRowTexts cells = JobRowCells(Job(0x08, 1), Texts());
    EXPECT_EQ(cells,
              (JobRowTexts{"Title", "P1", "Printing", "2024-03-05", "14:07:09", "12", "ann", "Writer"}));
}

TEST(JobRowCells, NameQueueAndState)
{
    struct Case
    {
        const char* what;
        JobRecord job;
        const char* name;
        const char* queue;
        const char* state;
    };
    JobRecord blankName = Job(0x02, 1, "   ");
    // An index above 7 is held at 7, so 0x80 gives "Unknown" and 0x40, which is also the error
    // bit, gives "Last error". Flags 0x20 mean state 6 in an ordinary queue, but in queue 6 the
    // cell shows text6 instead.
    const Case cases[] = {
        {"no name", Job(0x02, 1, ""), "(no name)", "P1", "Queued"},
        {"blanks only: the cell loses them, the name was not empty", blankName, "", "P1", "Queued"},
        {"hold queue", Job(0x01, 5), "Title", "Hold", "Spooling"},
        {"queue 0", Job(0x04, 0), "Title", "P0", "Ripping"},
        {"stored forms show the creator field as state", Job(0x20, 6), "Title", "Stored", "Writer"},
        {"queue above 6: no queue name", Job(0x10, 7), "Title", "", "Finishing"},
        {"error: the error name of the state", Job(0x44, 1), "Title", "P1", "RIP error"},
        {"no state bit: name 0", Job(0x00, 1), "Title", "P1", "Waiting"},
        {"state index above 7: the last name", Job(0x80, 1), "Title", "P1", "Unknown"},
        {"error alone, index above 7: the last error name", Job(0x40, 1), "Title", "P1", "Last error"},
        {"slot of 15 characters", Job(0x20, 1), "Title", "P1", "A state name lo"},
    };
    for (const Case& c : cases) {
        const JobRowTexts cells = JobRowCells(c.job, Texts());
        EXPECT_EQ(cells[0], c.name) << c.what;
        EXPECT_EQ(cells[1], c.queue) << c.what;
        EXPECT_EQ(cells[2], c.state) << c.what;
    }
}

TEST(JobRowCells, CountAndBlanks)
{
    JobRecord j = Job(0x02, 1, "  Indented");
    j.count = 0xFFFFFFFF;
    j.owner.Assign("  bob");
    j.text6.Assign(" %s");
    JobRowTexts cells;
    // The same array may be passed for row after row, so each cell must be overwritten in full;
    // any leftover "z" would fail the comparisons below.
    cells.fill(std::string(300, 'z')); // refilled, not appended
    FillJobRowCells(j, Texts(), cells);
    EXPECT_EQ(cells[0], "Indented");
    EXPECT_EQ(cells[5], "-1"); // the count is shown signed
    EXPECT_EQ(cells[6], "bob");
    // The blank in front is removed and the "%s" comes out unchanged, so the text is not taken as
    // a format.
    EXPECT_EQ(cells[7], "%s");
}

} // namespace
} // namespace kestrel
