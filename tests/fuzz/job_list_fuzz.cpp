// Fuzz harness of the job table's reader. Two checks on every input:
//  1. the input as a job list file: Parse never reads outside it, and what
//     it leaves is a table the page can show (at most 100 jobs in slots 0 to
//     99, used slots first, every text within its field, owners without
//     leading blanks, every cell text within 255 characters and without
//     leading blanks);
//  2. the input as a list of jobs written the way the server writes them:
//     Parse reads back every job written (write, then read, gives the same).
#include "FuzzCheck.h"
#include "admin/Rights.h"
#include "views/JobTable.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace kestrel;

const ConsoleDateTimeFormats& Formats()
{
    static const ConsoleDateTimeFormats formats = [] {
        return BuildDateTimeFormats(EnglishUsLocale());
    }();
    return formats;
}

const std::array<std::string, CJobTable::kStateNames> kNames = {"W", "Sp", "Q", "R", "P", "F", "C", "U", "E"};

JobListTexts Texts()
{
    JobListTexts t;
    for (std::size_t i = 0; i < 8; ++i) {
        t.stateNames[i].Assign("state " + std::to_string(i));
        t.errorStateNames[i].Assign("error " + std::to_string(i));
    }
    t.queueNames = {"P", "P", "P", "P", "P", "Hold", "Stored"};
    t.noName = "(no name)";
    return t;
}

void CheckShape(const CJobTable& table)
{
    const std::size_t used = table.UsedCount();
    FUZZ_CHECK(used <= CJobTable::kMaxJobs);
    const JobListTexts texts = Texts();
    for (std::size_t i = 0; i < CJobTable::kSlots; ++i) {
        const JobRecord& j = table.Slot(i);
        FUZZ_CHECK(j.InUse() == (i < used));
        if (!j.InUse())
            continue;
        FUZZ_CHECK(j.queue != 0);
        FUZZ_CHECK(j.dateText.View().size() <= 15 && j.timeText.View().size() <= 15);
        FUZZ_CHECK(j.name.View().size() <= 63 && j.owner.View().size() <= 63);
        FUZZ_CHECK(j.text6.View().size() <= 63 && j.text8.View().size() <= 63);
        FUZZ_CHECK(j.owner.Empty() || j.owner.View()[0] != ' ');
        for (const std::string& cell : JobRowCells(j, texts))
            FUZZ_CHECK(cell.size() <= 255 && (cell.empty() || cell[0] != ' '));
    }
}

class CBytes
{
public:
    CBytes(const std::uint8_t* p, std::size_t n) : mP(p), mEnd(p + n) {}
    [[nodiscard]] bool Done() const { return mP >= mEnd; }
    std::uint32_t Word()
    {
        std::uint32_t v = 0;
        for (int i = 0; i < 4 && mP < mEnd; ++i)
            v |= static_cast<std::uint32_t>(*mP++) << (8 * i);
        return v;
    }
    // A text fit for a quoted field, as the server cleans it: no double
    // quote, no control character.
    std::string Text()
    {
        const std::size_t n = mP < mEnd ? *mP++ % 80 : 0;
        std::string t;
        for (std::size_t i = 0; i < n && mP < mEnd; ++i) {
            const char c = static_cast<char>(*mP++);
            t += (c == '"' || static_cast<unsigned char>(c) < 0x20) ? '\'' : c;
        }
        return t;
    }

private:
    const std::uint8_t* mP;
    const std::uint8_t* mEnd;
};

struct Written
{
    std::uint16_t flags, queue;
    std::uint32_t number, count;
    std::int32_t stamp;
    std::string creator, owner, kind, name;
};

void RoundTrip(const std::uint8_t* data, std::size_t size)
{
    CBytes in(data, size);
    std::vector<Written> jobs;
    while (!in.Done() && jobs.size() < 120) {
        Written w;
        w.flags = static_cast<std::uint16_t>(in.Word() & 0x7FFF);
        w.queue = static_cast<std::uint16_t>(1 + in.Word() % 8); // 1 to 8: never the dropped 0
        w.number = in.Word();
        w.stamp = static_cast<std::int32_t>(in.Word());
        w.count = in.Word();
        w.creator = in.Text();
        w.owner = in.Text();
        w.kind = in.Text();
        w.name = in.Text();
        jobs.push_back(std::move(w));
    }
    std::string file = "% job list\n%%BeginData\n";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const Written& w = jobs[i];
        char head[96];
        std::snprintf(head, sizeof head, "%s%u,%u,%u,%d,\"date\",%u,", i ? " " : "", w.flags, w.queue,
                      w.number, w.stamp, w.count);
        file += head;
        file += "\"" + w.creator + "\",\"" + w.owner + "\",\"" + w.kind + "\",\"" + w.name + "\"\n";
    }

    CRightsTable rights; // the Administrator lists every job
    CJobTable table(kNames);
    table.Parse(file, JobListContext{rights, kAccessAdministrator, "", Formats()});
    CheckShape(table);
    const std::size_t expected = jobs.size() < CJobTable::kMaxJobs ? jobs.size() : CJobTable::kMaxJobs;
    FUZZ_CHECK(table.UsedCount() == expected);
    for (std::size_t i = 0; i < expected; ++i) {
        const Written& w = jobs[i];
        const JobRecord& j = table.Slot(i);
        FUZZ_CHECK(j.flags == (w.flags | kJobSlotInUse));
        FUZZ_CHECK(j.queue == w.queue);
        FUZZ_CHECK(j.jobNumber == w.number);
        FUZZ_CHECK(j.count == w.count);
        FUZZ_CHECK(j.dateText.View() ==
                   std::string_view(FormatConsoleDate(Formats(), w.stamp)).substr(0, 15));
        FUZZ_CHECK(j.timeText.View() ==
                   std::string_view(FormatConsoleTime(Formats(), w.stamp)).substr(0, 15));
        FUZZ_CHECK(j.text6.View() == std::string_view(w.creator).substr(0, 63));
        std::string_view owner = std::string_view(w.owner).substr(0, 63);
        owner.remove_prefix(std::min(owner.find_first_not_of(' '), owner.size()));
        FUZZ_CHECK(j.owner.View() == owner);
        FUZZ_CHECK(j.text8.View() == std::string_view(w.kind).substr(0, 63));
        FUZZ_CHECK(j.name.View() == std::string_view(w.name).substr(0, 63));
        FUZZ_CHECK(j.actionMask == (w.queue <= 5 ? 0xFu : w.queue == 6 ? kJobActionDelete : 0u));
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text = fuzz::Text(data, size);
    CRightsTable rights;
    rights.Set("view_pq_others", 0x2);
    rights.Set("view_hq_noown", 0x2);
    CJobTable table(kNames);
    // Twice, so the second parse starts from what the first left; as the
    // Operator (some jobs dropped by the rights) and the Administrator.
    table.Parse(text, JobListContext{rights, kAccessOperator, "", Formats()});
    CheckShape(table);
    table.Parse(text, JobListContext{rights, kAccessAdministrator, "", Formats()});
    CheckShape(table);
    RoundTrip(data, size);
    return 0;
}
