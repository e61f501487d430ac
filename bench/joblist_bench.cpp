// The job table's Parse of a full job list (100 jobs as tq80-sim writes
// them, with titles, owners and creators of realistic length, time stamps
// written in the console formats), and a refresh in which one job changed:
// Parse of the new list plus the eight cell texts of every row compared with
// the ones shown, as the job list page does before it touches a row. Then
// the job list page itself: Parse plus SyncList of the 100 jobs into an
// empty report list, and Parse plus SyncList of a refresh in which one job
// changed (the report list is the tests' plain one, so the figure is the
// page's own work, not a widget's). Beside them, in the same run, the
// anchor: the server tests' reader of the same file (std::string copies and
// strtol, no time formatting, no rights).
#include "admin/DateTimeFormats.h"
#include "admin/Rights.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "base/Prompts.h"
#include "link/LinkContext.h"
#include "server/model_readers.h"
#include "support/FakeDialogView.h"
#include "support/FakeReportList.h"
#include "support/QueuedPrompts.h"
#include "tickets/ControlFileNamer.h"
#include "views/JobListPage.h"
#include "views/JobTable.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <string>

namespace {

using namespace kestrel;

constexpr int kJobs = 100;

// One line as the server writes it; the changed job prints instead of
// waiting, and has printed a page more.
std::string JobListFile(int changedJob)
{
    std::string out = "% Tq80 job list\n%%BeginData\n";
    const char* creators[] = {"Microsoft Word - Quarterly.docx", "Adobe Acrobat 23.1", "LibreOffice 7.5",
                              "dvips(k) 2023.1"};
    for (int i = 0; i < kJobs; ++i) {
        const bool changed = i == changedJob;
        const unsigned flags = i == 0 ? 0x08 : changed ? 0x04 : 0x02;
        const unsigned queue = i < 80 ? 1 : i < 95 ? 5 : 6;
        const long stamp = 1709647629L + i * 37;
        char line[512];
        std::snprintf(line, sizeof line,
                      "%s%u,%u,%u,%ld,\"2024-03-05 14:07:09\",%d,\"%s\",\"user%02d\",\"PostScript\","
                      "\"Quarterly report for the northern region, draft %d.pdf\"\n",
                      i ? " " : "", flags, queue, 1000 + i, stamp, 12 + i + (changed ? 1 : 0),
                      creators[i % 4], i % 17, i);
        out += line;
    }
    return out;
}

struct Fixture
{
    Fixture()
    {
        // A zone with daylight saving, so local time is worked out as on a
        // workstation; fixed, so the figure does not depend on the machine.
        ::setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
        ::tzset();
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        formats = BuildDateTimeFormats(EnglishUsLocale());
        // The Operator sees every job (the rights of a typical site).
        InitRightsDefaults(rights, catalog);
        for (const char* r : {"view_pq_others", "view_hq_others", "view_pq_noown", "view_hq_noown",
                              "reprint_pq_jobs", "stop_pq_jobs", "del_pq_jobs", "move_hq_jobs"})
            rights.Set(r, 0x6);
        texts = JobListTexts::FromCatalog(catalog);
    }
    [[nodiscard]] JobListContext Context() const { return {rights, kAccessOperator, "", formats}; }

    CMessageCatalog catalog;
    ConsoleDateTimeFormats formats;
    CRightsTable rights;
    JobListTexts texts;
    std::string file = JobListFile(-1);
    std::string changed = JobListFile(57);
};

void BM_JobListParse100(benchmark::State& state)
{
    Fixture f;
    CJobTable table(f.catalog);
    for (auto _ : state) {
        table.Parse(f.file, f.Context());
        benchmark::DoNotOptimize(table.Slot(99).jobNumber);
    }
    if (table.UsedCount() != kJobs)
        state.SkipWithError("the list did not parse in full");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.file.size()));
    state.counters["file_bytes"] = static_cast<double>(f.file.size());
}
BENCHMARK(BM_JobListParse100);

// Each iteration parses the other list (the one job changed back and forth)
// and compares the eight cells of every row with the texts shown, storing
// only those that differ.
void BM_JobListRefreshOneJobChanged(benchmark::State& state)
{
    Fixture f;
    CJobTable table(f.catalog);
    std::array<JobRowTexts, kJobs> shown;
    table.Parse(f.file, f.Context());
    for (int i = 0; i < kJobs; ++i)
        shown[static_cast<std::size_t>(i)] = JobRowCells(table.Slot(static_cast<std::size_t>(i)), f.texts);
    JobRowTexts fresh;
    std::int64_t changedCells = 0;
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        table.Parse(flip ? f.changed : f.file, f.Context());
        for (std::size_t i = 0; i < table.UsedCount(); ++i) {
            FillJobRowCells(table.Slot(i), f.texts, fresh);
            for (std::size_t c = 0; c < kJobListColumns; ++c)
                if (fresh[c] != shown[i][c]) {
                    shown[i][c] = fresh[c];
                    ++changedCells;
                }
        }
    }
    // The changed job's state and count: two cells a refresh.
    if (changedCells != 2 * static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a refresh did not change exactly the two cells of the one job");
    state.counters["cells_changed_per_refresh"] =
        static_cast<double>(changedCells) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_JobListRefreshOneJobChanged);

// The page's view of the application: the fixture's table, rights and formats.
class BenchHost final : public IJobListHost
{
public:
    explicit BenchHost(Fixture& f) : mF(f), mTable(f.catalog) {}
    [[nodiscard]] const CMessageCatalog& Catalog() const override { return mF.catalog; }
    [[nodiscard]] const CJobTable* JobTable() const override { return &mTable; }
    [[nodiscard]] std::uint32_t CopierPauseBits() const override { return 0; }
    [[nodiscard]] bool HasRight(std::string_view name) const override
    {
        return kestrel::HasRight(mF.rights, name, kAccessOperator);
    }
    [[nodiscard]] const ConsoleDateTimeFormats& DateTimeFormats() const override { return mF.formats; }
    [[nodiscard]] std::string ServerIdentity() const override { return {}; }
    CControlFileNamer& ControlFileNames() override { return mNames; }

    CJobTable& Table() { return mTable; }

private:
    Fixture& mF;
    CJobTable mTable;
    CControlFileNamer mNames{0};
};

struct PageFixture
{
    PageFixture() : log(clock), link(clock, log)
    {
        page.LoadTexts();
        page.Bind(&view, &list);
    }
    void Refresh(const std::string& file)
    {
        host.Table().Parse(file, f.Context());
        page.SyncList(host.Table());
    }

    Fixture f;
    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    QueuedPrompts prompts;
    BenchHost host{f};
    CJobListPage page{link, prompts, host};
    test::FakeReportList list;
    FakeDialogView view;
};

// Parse, then SyncList into an empty list: 100 rows inserted, 800 texts set.
void BM_JobListParseAndSyncFull(benchmark::State& state)
{
    PageFixture p;
    for (auto _ : state) {
        state.PauseTiming();
        p.list.DeleteAllRows();
        state.ResumeTiming();
        p.Refresh(p.f.file);
        benchmark::DoNotOptimize(p.list.rows.data());
    }
    if (p.list.RowCount() != kJobs)
        state.SkipWithError("the list did not fill");
}
BENCHMARK(BM_JobListParseAndSyncFull);

// Parse, then SyncList of a list in which one job changed (it flips back and
// forth): no row moves, two texts are set.
void BM_JobListParseAndSyncOneChanged(benchmark::State& state)
{
    PageFixture p;
    p.Refresh(p.f.file);
    p.list.ResetCounts();
    bool flip = false;
    for (auto _ : state) {
        flip = !flip;
        p.Refresh(flip ? p.f.changed : p.f.file);
    }
    if (p.list.inserts != 0 || p.list.deletes != 0 ||
        p.list.textSets != 2 * static_cast<std::int64_t>(state.iterations()))
        state.SkipWithError("a refresh did more than set the two changed texts");
}
BENCHMARK(BM_JobListParseAndSyncOneChanged);

void BM_ServerTestReaderOfTheSameList(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::vector<tq80::test::ListedJob> jobs = tq80::test::ReadJobList(f.file);
        benchmark::DoNotOptimize(jobs.data());
    }
    if (tq80::test::ReadJobList(f.file).size() != kJobs)
        state.SkipWithError("the anchor did not read the list in full");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.file.size()));
}
BENCHMARK(BM_ServerTestReaderOfTheSameList);

} // namespace

BENCHMARK_MAIN();
