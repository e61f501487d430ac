// Access levels, the rights table, its section of the configuration file and
// the per-job evaluation of the job list.
#include "admin/Rights.h"
#include "views/JobAccess.h"
#include "base/MessageCatalog.h"
#include "views/JobTable.h"

#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>

namespace kestrel {
namespace {

using namespace std::string_literals;

// Checks how an access level turns into permissions. A level maps to one bit, the table keeps a
// mask of such bits for each right's name, and HasRight combines the two. Masks start from the
// catalog's defaults and are then overlaid by the rights section of the configuration, whose
// reader and writer must agree on which names and values survive the trip. JobAccess uses the
// result to decide whether a job is listed and which actions it allows.
TEST(Rights, LevelBits)
{
    // The bits add up in a mask: 0x6 stands for Operator and User, 0x3 for Administrator and
    // Operator.
    EXPECT_EQ(LevelBit(kAccessAdministrator), 0x1u);
    EXPECT_EQ(LevelBit(kAccessOperator), 0x2u);
    EXPECT_EQ(LevelBit(kAccessUser), 0x4u);
    // Neighbours of a level and both ends of the range have no bit. With 0 the test against a mask
    // fails, whatever the mask.
    for (std::int32_t other : {1, -2, 99, 101, 200, INT32_MIN, INT32_MAX})
        EXPECT_EQ(LevelBit(other), 0u) << other;
}

TEST(Rights, HasRight)
{
    CRightsTable t;
    t.Set("del_logs", 0x2);
    t.Set("none", 0x0);
    struct Case
    {
        const char* name;
        std::int32_t level;
        bool expected;
    };
    // The Administrator's answer does not depend on the mask or on the entry being there. An empty
    // name is refused even so, hence the name has to be looked at before the level.
    const Case cases[] = {
        {"del_logs", kAccessOperator, true},
        {"del_logs", kAccessUser, false},
        {"none", kAccessAdministrator, true},    // the Administrator holds everything
        {"missing", kAccessAdministrator, true}, // even a right the table lacks
        {"missing", kAccessOperator, false},
        {"", kAccessAdministrator, false},    // no name, no right
        {"del_logs", 7, false},               // a level without a bit holds nothing
        {"DEL_LOGS", kAccessOperator, false}, // names are case-sensitive
    };
    for (const Case& c : cases)
        EXPECT_EQ(HasRight(t, c.name, c.level), c.expected) << c.name << " at " << c.level;
}

TEST(Rights, DefaultsFromTheShippedCatalog)
{
    CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    CRightsTable t;
    // An entry that the catalog does not name must be gone afterwards: setting the defaults
    // replaces the table and does not add to it.
    t.Set("stale", 0x7);
    InitRightsDefaults(t, catalog);
    EXPECT_EQ(t.Size(), CatalogRights(catalog).size());
    EXPECT_FALSE(t.Find("stale"));
    for (const auto& [name, mask] : t)
        EXPECT_EQ(mask, 0x1u) << name;
    // Before any configuration is loaded only the Administrator holds rights.
    EXPECT_TRUE(HasRight(t, "pause_copier", kAccessAdministrator));
    // The default mask 0x1 lacks the bits 0x2 and 0x4 of the other two levels.
    EXPECT_FALSE(HasRight(t, "pause_copier", kAccessOperator));
    EXPECT_FALSE(HasRight(t, "pause_copier", kAccessUser));
}

// A catalog loaded from a file of this text.
void LoadCatalog(CMessageCatalog& catalog, const std::string& text)
{
    const std::string path = ::testing::TempDir() + "rights_catalog.txt";
    // The stream is a temporary, closed at the end of this statement, so the text is on disk
    // before the catalog opens the file. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << text;
    ASSERT_TRUE(catalog.LoadFile(path));
    // The file can go at once, as the catalog has read what it needs while loading.
    std::remove(path.c_str());
}

TEST(Rights, CatalogListRules)
{
    CMessageCatalog catalog;
    // Entry 10 holds the count, so 5 covers the entries 11 to 15. Entry 12 has no comma and 13 no
    // name, and both are passed over without ending the list. Entry 14 is split at its first
    // comma, which leaves "b,c" as the label.
    LoadCatalog(catalog, "[MessageMessages]\n0 = no comma here\n[UserRights]\n10 = 5\n"
                         "11 = admin,Administer\n12 = nocomma\n13 = ,no name\n14 = a,b,c\n");
    const std::vector<CatalogRight> rights = CatalogRights(catalog);
    ASSERT_EQ(rights.size(), 2u); // 15 is beyond the section: the fallback text has no comma
    EXPECT_EQ(rights[0].name, "admin");
    EXPECT_EQ(rights[0].label, "Administer");
    // The entry number is the one in the catalog, not the position in the list, so skipped entries
    // do not shift it.
    EXPECT_EQ(rights[0].entry, 11);
    EXPECT_EQ(rights[1].name, "a");
    EXPECT_EQ(rights[1].label, "b,c");

    // A count that is empty, not a number, negative or zero gives no rights, although entry 11 is
    // well formed.
    for (const char* count : {"", "x", "-3", "0"}) {
        CMessageCatalog c;
        LoadCatalog(c, std::string("[UserRights]\n10 = ") + count + "\n11 = admin,A\n");
        EXPECT_TRUE(CatalogRights(c).empty()) << count;
    }
}

// A fetched configuration as the server serves it, with one rights body.
std::string Config(const std::string& rightsBody)
{
    // The body has to end its last line itself; otherwise [Copies] would not begin a line and
    // would not end the section.
    return "%%BeginData:\r\n[0]\r\npwd=a\r\n\r\n[100]\r\npwd=o\r\n\r\n[rights]\r\n" + rightsBody +
           "[Copies]\r\ntype=i\r\n";
}

TEST(Rights, LoadRightsLines)
{
    struct Case
    {
        const char* what;
        std::string text;
        const char* name;
        // No value means the line must leave no entry under this name.
        std::optional<std::uint32_t> expected;
    };
    // 127 characters is the longest name that is accepted; one more and the line yields no right
    // of that name.
    const std::string longName(127, 'n');
    const std::string tooLongName = longName + "n"; // lives as long as the cases that point into it
    // Values follow the C number prefixes: 010 is 8 and 0x1f is 31. Text after the digits is
    // ignored, and -1 wraps to the full mask. A name runs from the first character that is not
    // blank up to the "=", and a line without a name or a number is passed over. The case with the
    // zero byte carries the s suffix so that the text behind the zero is really there to be
    // ignored.
    const Case cases[] = {
        {"decimal 6: Operator and User", Config("del_logs=6\r\n"), "del_logs", 6},
        {"hexadecimal 0x2: Operator only", Config("del_logs=0x2\r\n"), "del_logs", 2},
        {"upper-case 0X", Config("del_logs=0X1f\r\n"), "del_logs", 0x1f},
        {"octal", Config("del_logs=010\r\n"), "del_logs", 8},
        {"zero", Config("del_logs=0\r\n"), "del_logs", 0},
        {"blanks before the value", Config("del_logs= \t0x4\r\n"), "del_logs", 4},
        {"trailing text after the number", Config("del_logs=3 junk\r\n"), "del_logs", 3},
        {"negative wraps", Config("del_logs=-1\r\n"), "del_logs", 0xFFFFFFFFu},
        {"full mask", Config("del_logs=0xffffffff\r\n"), "del_logs", 0xFFFFFFFFu},
        {"LF lines", "%%BeginData:\n[rights]\ndel_logs=2\nx=1\n", "x", 1},
        {"indented line", Config("   \tdel_logs=2\r\n"), "del_logs", 2},
        {"later line replaces", Config("del_logs=2\r\ndel_logs=4\r\n"), "del_logs", 4},
        {"last line without an end", "%%BeginData:\r\n[rights]\r\ndel_logs=6", "del_logs", 6},
        {"127-character name", Config(longName + "=1\r\n"), longName.c_str(), 1},
        {"comment line ignored", Config(";del_logs=6\r\n"), "del_logs", std::nullopt},
        {"line starting with = ignored", Config("=6\r\n"), "", std::nullopt},
        {"not a number", Config("del_logs=six\r\n"), "del_logs", std::nullopt},
        {"no value", Config("del_logs=\r\n"), "del_logs", std::nullopt},
        {"value on the next line is not read", Config("del_logs=\r\n6\r\n"), "del_logs", std::nullopt},
        {"no =", Config("del_logs 6\r\n"), "del_logs 6", std::nullopt},
        {"blank before = belongs to the name", Config("del_logs =6\r\n"), "del_logs", std::nullopt},
        {"128-character name", Config(longName + "n=1\r\n"), tooLongName.c_str(), std::nullopt},
        {"a section ends the rights", Config("a=1\r\n[other]\r\ndel_logs=6\r\n"), "del_logs", std::nullopt},
        {"no marker", "[rights]\r\ndel_logs=6\r\n", "del_logs", std::nullopt},
        {"rights ahead of the marker", "[rights]\r\ndel_logs=6\r\n%%BeginData:\r\n", "del_logs",
         std::nullopt},
        {"no rights section", "%%BeginData:\r\n[0]\r\npwd=\r\n", "del_logs", std::nullopt},
        {"nothing after a zero byte", "%%BeginData:\r\n[rights]\r\na=1\r\n\0del_logs=6\r\n"s, "del_logs",
         std::nullopt},
    };
    for (const Case& c : cases) {
        CRightsTable t;
        (void)LoadRights(c.text, t);
        EXPECT_EQ(t.Find(c.name), c.expected) << c.what;
    }
}

TEST(Rights, LoadingAddsAndKeeps)
{
    CRightsTable t;
    t.Set("pause_copier", 0x1);
    t.Set("del_logs", 0x1);
    // Loading overlays the table, unlike loading passwords, which clears old entries first.
    EXPECT_TRUE(LoadRights(Config("del_logs=6\r\nnew_right=2\r\n"), t));
    EXPECT_EQ(t.Find("pause_copier"), 0x1u); // the file lacks it: kept
    EXPECT_EQ(t.Find("del_logs"), 6u);
    EXPECT_EQ(t.Find("new_right"), 2u);
    // 6 is 0x2 + 0x4, so the User's bit came with the file.
    EXPECT_TRUE(HasRight(t, "del_logs", kAccessUser));

    CRightsTable empty;
    // The result tells whether the table holds any entry after loading, not whether the text had a
    // rights section. Callers cannot take true as a sign that the file was read.
    EXPECT_FALSE(LoadRights("no marker", empty));
    EXPECT_FALSE(LoadRights(Config(";only a comment\r\n"), empty));
    EXPECT_TRUE(LoadRights("no marker", t)); // the table already holds entries
}

TEST(Rights, WriteRightsBytes)
{
    CRightsTable t;
    // Set out of order, but written sorted by name, each mask as eight lower-case hexadecimal
    // digits.
    t.Set("pause_copier", 0x6);
    t.Set("admin", 0x1);
    t.Set("del_logs", 0xDEADBEEF);
    // The section is appended, so text already in the string stays in front of it.
    std::string out = "head\r\n";
    WriteRights(t, out);
    EXPECT_EQ(out,
              "head\r\n[rights]\r\nadmin=0x00000001\r\ndel_logs=0xdeadbeef\r\npause_copier=0x00000006\r\n");

    CRightsTable none;
    std::string empty;
    // An empty table still writes the section's header.
    WriteRights(none, empty);
    EXPECT_EQ(empty, "[rights]\r\n");
}

TEST(Rights, NamesThatWouldNotReadBackAreNotWritten)
{
    CRightsTable t;
    t.Set("ok", 0x2);
    // Each name would come back as something else: "=" ends a name early, a line break would forge
    // an admin line, ";" starts a comment, "[" a section, and leading blanks are skipped. 128
    // characters are too many, a zero byte ends the text, and an empty name is no name. The length
    // 3 is passed so that the zero and the letter behind it belong to the string.
    for (std::string bad : {std::string("a=b"), std::string("a\r\nadmin"), std::string(";c"),
                            std::string("[x"), std::string(" lead"), std::string("\tlead"),
                            std::string(128, 'n'), std::string("z\0z", 3), std::string()})
        t.Set(bad, 0x7);
    std::string out;
    WriteRights(t, out);
    EXPECT_EQ(out, "[rights]\r\nok=0x00000002\r\n");
    // A blank at the end is no problem, since the reader counts what stands before "=" as part of
    // the name.
    EXPECT_TRUE(RightNameWritable("trailing blank "));
    EXPECT_TRUE(RightNameWritable(std::string(127, 'n')));
}

TEST(Rights, WrittenSectionReadsBack)
{
    CRightsTable t;
    t.Set("admin", 0x1);
    t.Set("trailing blank ", 0x4);
    // A bracket matters only at the start of a line. The mask uses the highest bit, which must
    // survive the hexadecimal form.
    t.Set("x[y", 0x80000000u);
    // A mask of 0 is still an entry and has to come back as one.
    t.Set(std::string(127, 'n'), 0);
    std::string file = "%%BeginData:\r\n";
    WriteRights(t, file);
    CRightsTable back;
    EXPECT_TRUE(LoadRights(file, back));
    // The target table started empty, so equality means that no name or mask was lost, added or
    // changed.
    EXPECT_EQ(back, t);
}

// ---- per-job evaluation

struct AccessCase
{
    const char* what;
    // The values 0, 1 and 4 behave as print queues, 5 as the hold queue and 6 as the stored forms.
    std::uint16_t queue;
    const char* owner;
    const char* rightsBody; // the rights the Operator holds, as rights lines
    // Expected result of JobAccess.
    bool listed;
    // Expected action bits; 0xF is reprint, stop, delete and move together.
    std::uint32_t actions;
};

TEST(Rights, JobAccessTable)
{
    // The owner picks the viewing right: none needs the noown one, any other name the others one.
    // Actions are worked out apart from viewing, so a job that is not listed can still carry 0xF.
    // Stored forms are listed for everybody, and there the admin right gives delete and nothing
    // else. A line ending in "=2" sets the Operator's bit.
    const AccessCase cases[] = {
        {"print queue, no owner, nothing held", 1, "", "", false, 0},
        {"print queue, no owner", 1, "", "view_pq_noown=2\n", true, 0},
        {"print queue 0 is the print queue", 0, "", "view_pq_noown=2\n", true, 0},
        {"print queue 4", 4, "", "view_pq_noown=2\nreprint_pq_jobs=2\n", true, kJobActionReprint},
        {"owner: the others pair", 1, "ann", "view_pq_noown=2\n", false, 0},
        {"owner: others listed", 1, "ann", "view_pq_others=2\n", true, 0},
        {"own rights never apply while the console user is empty", 1, "ann", "view_pq_own=2\n", false, 0},
        {"hold right does not list a print job", 1, "", "view_hq_noown=2\n", false, 0},
        {"actions without viewing", 1, "",
         "reprint_pq_jobs=2\nstop_pq_jobs=2\ndel_pq_jobs=2\nmove_pq_jobs=2\n", false, 0xF},
        {"print rights do not act on hold jobs", 5, "",
         "view_hq_noown=2\nreprint_pq_jobs=2\nstop_pq_jobs=2\ndel_pq_jobs=2\nmove_pq_jobs=2\n", true, 0},
        {"hold queue actions", 5, "x",
         "view_hq_others=2\nreprint_hq_jobs=2\nstop_hq_jobs=2\ndel_hq_jobs=2\nmove_hq_jobs=2\n", true, 0xF},
        {"hold queue, stop and move", 5, "x", "view_hq_others=2\nstop_hq_jobs=2\nmove_hq_jobs=2\n", true,
         kJobActionStop | kJobActionMove},
        {"stored forms: always listed", 6, "", "", true, 0},
        {"stored forms: delete with admin", 6, "x", "admin=2\n", true, kJobActionDelete},
        {"stored forms: print rights do nothing", 6, "", "del_pq_jobs=2\ndel_hq_jobs=2\n", true, 0},
        {"queue above 6: listed, no actions", 7, "", "admin=2\ndel_pq_jobs=2\ndel_hq_jobs=2\n", true, 0},
        {"user bit does not help the Operator", 1, "", "view_pq_noown=4\n", false, 0},
    };
    for (const AccessCase& c : cases) {
        CRightsTable rights;
        (void)LoadRights(std::string("%%BeginData:\n[rights]\n") + c.rightsBody, rights);
        // JobAccess adds to the record's action bits, so each case starts with a new record.
        JobRecord job;
        job.queue = c.queue;
        job.owner.Assign(c.owner);
        // The last argument is the console user's name, empty here, which keeps the rights for own
        // jobs out of play.
        EXPECT_EQ(JobAccess(job, rights, kAccessOperator, ""), c.listed) << c.what;
        EXPECT_EQ(job.actionMask, c.actions) << c.what;
    }
}

TEST(Rights, JobAccessByLevel)
{
    CRightsTable rights; // nothing held by anyone but the Administrator
    // 42 is no known level and has no bit, so it ends up with what the Operator and the User get
    // from an empty table.
    for (std::int32_t level : {kAccessAdministrator, kAccessOperator, kAccessUser, 42}) {
        const bool admin = level == kAccessAdministrator;
        JobRecord print;
        print.queue = 1;
        EXPECT_EQ(JobAccess(print, rights, level, ""), admin) << level;
        EXPECT_EQ(print.actionMask, admin ? 0xFu : 0u) << level;
        JobRecord stored;
        stored.queue = kQueueStored;
        EXPECT_TRUE(JobAccess(stored, rights, level, "")) << level;
        // Stored forms allow the Administrator delete alone, where a print job allows all four
        // actions.
        EXPECT_EQ(stored.actionMask, admin ? kJobActionDelete : 0u) << level;
    }
}

TEST(Rights, JobAccessOwnJobsAndAddedBits)
{
    CRightsTable rights;
    rights.Set("view_hq_own", 0x4);
    JobRecord job;
    job.queue = kQueueHold;
    job.owner.Assign("ann");
    // Owner and console user are both "ann", so the User's bit 0x4 in view_hq_own applies.
    EXPECT_TRUE(JobAccess(job, rights, kAccessUser, "ann"));
    // For "bob" the same job belongs to somebody else and would need view_hq_others, which the
    // table lacks.
    EXPECT_FALSE(JobAccess(job, rights, kAccessUser, "bob"));
    // Bits are only ever added to what the record holds.
    job.actionMask = 0x10;
    rights.Set("stop_hq_jobs", 0x4);
    (void)JobAccess(job, rights, kAccessUser, "ann");
    // The earlier 0x10 survives next to the new stop bit. Evaluating a record again after a right
    // was withdrawn does not clear its bit, so the mask has to be reset first.
    EXPECT_EQ(job.actionMask, 0x10u | kJobActionStop);
}

} // namespace
} // namespace kestrel
