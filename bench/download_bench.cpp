// The download of files for printing against the scheduler's own client:
// one 100 MB file sent to a private CUPS raw queue by the console's Download
// Files dialog (its logic over the download engine and the CUPS raw
// spooler, on an in-memory view, ticked every 5 ms as the console ticks a
// registered dialog: the engine's step and the refresh of the file list,
// text and progress bar), and the same file sent to the same queue with
// "lp -o raw", in one run, alternating, several times. The queue prints to a
// raw device on loopback that counts the bytes.
//
// Each round measures, for both: the time until the scheduler holds the
// whole job (the dialog idle again, lp ended), and the time until the device
// has received every byte. For the dialog also the longest single tick and
// the mean tick: how long the console's tick is held at most.
//
//   build-bench/bin/download_bench [rounds=5] [megabytes=100]
#include "admin/DownloadDialog.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "base/Ports.h"
#include "link/LinkContext.h"
#include "platform/CupsRawSpooler.h"
#include "support/FakeDialogView.h"
#include "support/PrivateCupsd.h"
#include "support/QueuedPrompts.h"
#include "support/RawSink.h"
#include "support/SimProcess.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <thread>

namespace {

using namespace kestrel;
using Steady = std::chrono::steady_clock;

double Ms(Steady::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct Round
{
    double queuedMs = 0;    // until the scheduler holds the whole job
    double deliveredMs = 0; // until the device has every byte
    double longestStepMs = 0;
    double meanStepMs = 0;
    std::size_t steps = 0;
};

// The dialog never asks for a printer here: the server display name is set.
class NoPrinters final : public IPrinterList
{
public:
    std::vector<PrinterInfo> EnumPrinters() override { return {}; }
};

bool WaitForDevice(test::RawSink& sink, std::size_t jobs, std::uint64_t bytes)
{
    if (!sink.WaitForJobs(jobs, 120000))
        return false;
    return sink.JobSizes().back() >= bytes;
}

} // namespace

int main(int argc, char** argv)
{
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const std::uint64_t megabytes = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    if (auto why = test::PrivateCupsd::Unavailable()) {
        std::fprintf(stderr, "download_bench: %s\n", why->c_str());
        return 1;
    }
    test::PrivateCupsd cups;
    test::RawSink sink(false);
    std::string why;
    if (!cups.Start(why) || !cups.AddQueue("tq80bench", sink.Uri(), "Tq80 Colour Server", why)) {
        std::fprintf(stderr, "download_bench: %s\n", why.c_str());
        return 1;
    }

    // The file: PostScript-looking lines of random digits.
    const std::string path = cups.Dir() + "/big.ps";
    const std::uint64_t size = megabytes * 1024 * 1024;
    {
        std::ofstream out(path, std::ios::binary);
        std::mt19937 random(42);
        std::string line;
        out << "%!PS-Adobe-3.0\n";
        for (std::uint64_t written = 15; written < size;) {
            line.clear();
            for (int i = 0; i < 9; ++i)
                line += std::to_string(random() % 100000) + " ";
            line += "lineto\n";
            if (written + line.size() > size)
                line.resize(size - written);
            out << line;
            written += line.size();
        }
    }

    CMessageCatalog catalog;
    if (!catalog.LoadFile(KESTREL_CATALOG_PATH)) {
        std::fprintf(stderr, "download_bench: cannot read the catalog\n");
        return 1;
    }
    LocaleDateTimeInfo locale;
    locale.shortDatePattern = "M/d/yy";
    locale.timePattern = "h:mm:ss tt";
    const ConsoleDateTimeFormats formats = BuildDateTimeFormats(locale);
    SystemClock clock;
    DiagnosticLog log(clock, "");
    CLinkContext link(clock, log);
    link.Pump().SetServerName("tq80bench");
    NoPrinters printers;
    const std::string header = CFileDownload::BuildJobHeader(
        CatalogText(catalog, kSecFiles, 13), "big.ps", FormatConsoleDate(formats, clock.WallTime()), "");

    std::vector<Round> dialogRounds, lp;
    std::size_t jobs = 0;
    for (int r = 0; r < rounds; ++r) {
        // The dialog, ticked every 5 ms: each tick runs one engine step and
        // the refresh of the dialog's controls; the rest of the tick is left
        // to the rest of the console.
        {
            CCupsRawSpooler spooler(CupsServer{"127.0.0.1", cups.Port(), CCupsRawSpooler::kDefaultTimeoutMs});
            QueuedPrompts prompts;
            CDownloadDialog dialog(link, prompts, printers, spooler, catalog, formats, clock, "");
            FakeDialogView view(&dialog);
            view.Open();
            prompts.setNextOpenFiles({path});
            view.Click(kIdDownloadSelect);
            const CFileDownload& download = dialog.Download();
            Round round;
            double stepSum = 0;
            const auto start = Steady::now();
            auto tick = start;
            view.Click(kIdDownloadStart);
            while (download.GetListState() != CFileDownload::ListState::Idle) {
                const auto before = Steady::now();
                dialog.DeliverTick();
                const double step = Ms(Steady::now() - before);
                round.longestStepMs = std::max(round.longestStepMs, step);
                stepSum += step;
                ++round.steps;
                tick += std::chrono::milliseconds(5);
                if (tick < Steady::now())
                    tick = Steady::now(); // a step that overran its tick: the next one follows at once
                std::this_thread::sleep_until(tick);
            }
            round.queuedMs = Ms(Steady::now() - start);
            for (const std::string& message : prompts.messages())
                std::fprintf(stderr, "download_bench: %s\n", message.c_str());
            if (!WaitForDevice(sink, ++jobs, header.size() + size)) {
                std::fprintf(stderr, "download_bench: the device did not get the dialog's job\n%s\n",
                             cups.Log().c_str());
                return 1;
            }
            round.deliveredMs = Ms(Steady::now() - start);
            round.meanStepMs = stepSum / static_cast<double>(std::max<std::size_t>(round.steps, 1));
            dialogRounds.push_back(round);
        }
        // The scheduler's own client, as fast as it goes.
        {
            Round round;
            const auto start = Steady::now();
            test::RunResult run = cups.Tool("lp", {"-d", "tq80bench", "-o", "raw", path}, 120000);
            round.queuedMs = Ms(Steady::now() - start);
            if (run.status != 0 || !WaitForDevice(sink, ++jobs, size)) {
                std::fprintf(stderr, "download_bench: lp failed: %s\n%s\n", run.output.c_str(),
                             cups.Log().c_str());
                return 1;
            }
            round.deliveredMs = Ms(Steady::now() - start);
            lp.push_back(round);
        }
        std::printf(
            "round %d: dialog %.0f ms queued, %.0f ms delivered, longest tick %.2f ms, mean tick %.2f ms, "
            "%zu ticks; lp -o raw %.0f ms queued, %.0f ms delivered\n",
            r + 1, dialogRounds.back().queuedMs, dialogRounds.back().deliveredMs,
            dialogRounds.back().longestStepMs, dialogRounds.back().meanStepMs, dialogRounds.back().steps,
            lp.back().queuedMs, lp.back().deliveredMs);
        std::fflush(stdout);
    }

    auto median = [](const std::vector<Round>& v, double Round::*field) {
        std::vector<double> values;
        for (const Round& r : v)
            values.push_back(r.*field);
        return Median(values);
    };
    const double eq = median(dialogRounds, &Round::queuedMs), lq = median(lp, &Round::queuedMs);
    const double ed = median(dialogRounds, &Round::deliveredMs), ld = median(lp, &Round::deliveredMs);
    double longest = 0;
    for (const Round& r : dialogRounds)
        longest = std::max(longest, r.longestStepMs);
    std::printf("\n%llu MB, %d rounds, medians:\n", static_cast<unsigned long long>(megabytes), rounds);
    std::printf("  queued:    dialog %.0f ms, lp -o raw %.0f ms, ratio %.2f\n", eq, lq, eq / lq);
    std::printf("  delivered: dialog %.0f ms, lp -o raw %.0f ms, ratio %.2f\n", ed, ld, ed / ld);
    std::printf("  dialog ticks: longest %.2f ms (all rounds), mean %.2f ms (median of rounds)\n", longest,
                median(dialogRounds, &Round::meanStepMs));
    return 0;
}
