// The copier status record's Parse on a full status reply: all 21 values at
// eight hexadecimal digits, eight trays, a ripping job and a printing job
// found in the job table, so every text slot is built. Beside it, in the
// same run, the floor: the same reply's values split and read with the C
// library's sscanf("%lx") and nothing else (the server tests' reader). Also
// the status page's once-a-second refresh on the parsed record.
#include "base/MessageCatalog.h"
#include "server/model_readers.h"
#include "support/StatusReplies.h"
#include "views/CopierStatus.h"
#include "views/StatusPageModel.h"

#include <benchmark/benchmark.h>

namespace {

using namespace kestrel;

std::string FullReply()
{
    test::ReplyValues v;
    v.pause = 0x08;
    v.group = {0x12345678};
    v.copierType = 0x0B;
    v.stateWord = 0x37F9;
    v.stateDetail = 0xABCDEF01;
    v.jobStorageFigure = 0x10203040;
    v.value8 = 0xFEDCBA98;
    v.printFigure1 = 0x11111111;
    v.printFigure2 = 0x22222222;
    v.printFigure3 = 0x33333333;
    v.jobListGeneration = 0x44444444;
    v.rippingJobId = 0x55555555;
    v.rippingPage = 0x66666666;
    v.rippingDone = 0x77777777;
    v.storageFree = 0x88888888;
    v.storageTotal = 0x99999999;
    v.secondStorageFree = 0xAAAAAAAA;
    v.secondStorageTotal = 0xBBBBBBBB;
    for (std::uint32_t i = 0; i < 8; ++i)
        v.trays.push_back({0xC0C0C0C0 + i, 0xD0D0D0D0 + i, 0xE0E0E0E0 + i});
    return test::Reply(v);
}

struct Fixture
{
    Fixture()
    {
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        jobs.ripping = RippingJobInfo{"A brochure with a long name.ps", 0x88888888};
        jobs.rippingNumber = 0x55555555;
        jobs.printing = PrintingJobInfo{"Quarterly report.pdf", "Printing"};
    }
    CMessageCatalog catalog;
    test::StubJobLookup jobs;
    std::string reply = FullReply();
};

void BM_StatusParseFullReply(benchmark::State& state)
{
    Fixture f;
    CCopierStatus status(f.catalog);
    const auto* bytes = reinterpret_cast<const unsigned char*>(f.reply.data());
    for (auto _ : state) {
        bool ok = status.Parse(bytes, f.reply.size(), f.jobs, "\\\\tq80-hall\\ORVELLIAN via LPT1: Tq80 Hall");
        benchmark::DoNotOptimize(ok);
    }
    if (status.trayCount() != 8 || status.Text(kSlotRippingName).empty())
        state.SkipWithError("the reply did not parse in full");
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.reply.size()));
    state.counters["reply_bytes"] = static_cast<double>(f.reply.size());
}
BENCHMARK(BM_StatusParseFullReply);

void BM_ScanfValuesOfTheSameReply(benchmark::State& state)
{
    Fixture f;
    for (auto _ : state) {
        std::vector<std::uint32_t> values = tq80::test::ReadStatusValues(f.reply);
        benchmark::DoNotOptimize(values.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * f.reply.size()));
}
BENCHMARK(BM_ScanfValuesOfTheSameReply);

void BM_StatusPageRefresh(benchmark::State& state)
{
    Fixture f;
    CCopierStatus status(f.catalog);
    if (!status.Parse(reinterpret_cast<const unsigned char*>(f.reply.data()), f.reply.size(), f.jobs, {}))
        state.SkipWithError("the reply did not parse");
    CStatusPageModel page(f.catalog);
    for (auto _ : state) {
        page.Refresh(status);
        benchmark::DoNotOptimize(page.Texts().data());
    }
}
BENCHMARK(BM_StatusPageRefresh);

} // namespace

BENCHMARK_MAIN();
