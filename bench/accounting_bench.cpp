// Throughput of the accounting converter: one 512,000-byte accounting file
// in the server's own layout (written by tq80-sim's record writer), turned
// into the default export (18 columns, tab, CR LF) with the spool date and
// time in local en_US formats. bench/accounting_bench.sh runs this beside
// the same conversion in Python's csv module (bench/accounting_csv.py).
//
// Besides the benchmark flags the program takes
//   --write-input=PATH   write the accounting file it measures, then go on
//   --write-output=PATH  write its converted text (to compare with Python's)
// and, with either of them, --no-bench to stop after writing.
//
// Counters: bytes_per_second (input bytes), records.
#include "admin/AccountingConverter.h"
#include "model/ServerFiles.h"

#include <benchmark/benchmark.h>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace kestrel;

constexpr std::size_t kFileSize = 512000;

ConsoleDateTimeFormats UsFormats()
{
    return BuildDateTimeFormats(EnglishUsLocale());
}

// A month of a busy print server: jobs arrive in bursts (a download of
// several files spools them within the same second), a few minutes apart;
// one in twelve fails.
std::vector<tq80::AccountingRecord> MakeRecords(std::size_t bytes)
{
    std::mt19937 rng(20240607);
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    const char* owners[] = {"ann", "bob", "carla", "dmitri", "eve", "frank", "gus", "hana"};
    const char* creators[] = {"Writer 6.2", "Sheets", "dvips(k) 2023.1", "Ghostscript", "Kestrel Viewer"};
    const char* titles[] = {
        "Budget, Q1",     "report.ps", "Poster A3",         "Invoice 2024-117", "Minutes, board meeting",
        "photo_0042.jpg", "Untitled",  "Proof, final (v3)", "flyer.pdf"};
    const char* errors[] = {"Paper jam", "PostScript error: limitcheck, in image", "Out of paper, tray 2",
                            "Stopped by operator"};
    const char* papers[] = {"Letter", "A4", "Legal", "Tabloid", "A3"};

    std::vector<tq80::AccountingRecord> records;
    std::size_t total = tq80::AccountingHead().size();
    std::int64_t when = 1717200000; // 1 June 2024
    std::uint32_t job = 1000;
    while (true) {
        when += 60 + pick(900);
        const int burst = 1 + pick(3);
        for (int b = 0; b < burst; ++b) {
            tq80::AccountingRecord r;
            const bool failed = pick(12) == 0;
            r.jobState = failed ? 0x48 : 0x20;
            r.queue = 1;
            r.jobId = ++job;
            r.spoolDate = when;
            r.size = 2000 + static_cast<std::uint64_t>(pick(4000000));
            r.creator = creators[pick(5)];
            r.jobFor = owners[pick(8)];
            r.creationDate = std::to_string(1 + pick(12)) + "/" + std::to_string(1 + pick(28)) + "/24";
            r.title = titles[pick(9)];
            r.jobError = failed ? 8 : 0;
            r.startTime = when + 2 + pick(30);
            r.runTime = 5 + pick(300);
            r.account = pick(3) == 0 ? "" : "dept-" + std::to_string(pick(40));
            r.copies = 1 + pick(3);
            r.pages = 1 + pick(40);
            r.blackPages = pick(2) ? r.pages : 0;
            r.cmykPages = r.pages - r.blackPages;
            r.paperSize = papers[pick(5)];
            r.collate = pick(2) != 0;
            r.specialMedia = pick(6) == 0 ? "Transparency" : "";
            r.manualFeed = pick(8) == 0;
            r.errorString = failed ? errors[pick(4)] : "";
            const std::size_t length = tq80::AccountingLine(r).size();
            if (total + length > bytes)
                return records;
            total += length;
            records.push_back(std::move(r));
        }
    }
}

// The file at exactly bytes: the gap left by the last record that did not
// fit is taken up by longer account texts at the end.
std::string MakeFile(std::size_t bytes)
{
    std::vector<tq80::AccountingRecord> records = MakeRecords(bytes);
    auto build = [&] {
        std::string file = tq80::AccountingHead();
        for (const auto& r : records)
            file += tq80::AccountingLine(r);
        return file;
    };
    std::string file = build();
    for (std::size_t i = records.size(); i > 0 && file.size() < bytes; --i) {
        auto& r = records[i - 1];
        const std::size_t line = tq80::AccountingLine(r).size();
        std::size_t add = bytes - file.size();
        add = std::min(add, r.account.size() < 100 ? 100 - r.account.size() : 0);
        add = std::min(add, line < 500 ? 500 - line : 0);
        r.account += std::string(add, 'p');
        file = build();
    }
    return file;
}

const std::string& TheFile()
{
    static const std::string file = MakeFile(kFileSize);
    return file;
}

void BM_ConvertAccounting512k(benchmark::State& state)
{
    const std::string& file = TheFile();
    const ConsoleDateTimeFormats formats = UsFormats();
    AccountingConversion how; // the export's defaults
    std::int32_t records = 0;
    for (auto _ : state) {
        ConvertedAccounting out = ConvertAccounting(file, how, formats);
        records = out.records;
        benchmark::DoNotOptimize(out.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(file.size()));
    state.counters["records"] = records;
}
BENCHMARK(BM_ConvertAccounting512k)->Unit(benchmark::kMicrosecond);

bool Write(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<char*> rest;
    bool bench = true;
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.starts_with("--write-input=")) {
            if (!Write(arg.substr(14), TheFile()))
                return 2;
        } else if (arg.starts_with("--write-output=")) {
            AccountingConversion how;
            if (!Write(arg.substr(15), ConvertAccounting(TheFile(), how, UsFormats()).text))
                return 2;
        } else if (arg == "--no-bench") {
            bench = false;
        } else {
            rest.push_back(argv[i]);
        }
    }
    if (!bench)
        return 0;
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
