// The server's control-file interpreter: any files stored under
// /inq/control/, one after the other, into a fresh simulated server, then
// simulated time. Whatever they say, the server's clock stays a time it can
// show, every file the console fetches stays within what the console reads
// of it, and a restart over the same root holds the same jobs with the same
// tickets.
//
// Input: the control files, separated by lines "%%--".
#include "EventLoop.h"
#include "FuzzCheck.h"
#include "model/ServerFiles.h"
#include "model/Tq80Model.h"

#include <fstream>
#include <iterator>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kSeparator = "\n%%--\n";
constexpr std::size_t kMaxFiles = 8;

std::size_t FileSize(const tq80::CTq80Model& model, const std::string& serverPath)
{
    std::error_code ec;
    auto n = fs::file_size(model.HostPath(serverPath), ec);
    return ec ? 0 : static_cast<std::size_t>(n);
}

long long ClockOf(const std::string& stateLine)
{
    std::size_t at = stateLine.find(" clock=");
    FUZZ_CHECK(at != std::string::npos);
    return std::stoll(stateLine.substr(at + 7));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzz::ScratchDir scratch;
    static kestrel::CMessageCatalog catalog;
    if (!catalog.Loaded())
        FUZZ_CHECK(catalog.LoadFile(KESTREL_CATALOG_PATH));

    tq80::SimOptions options;
    options.root = scratch.Path() + "/root";
    options.settingsPath = scratch.Path() + "/settings.txt";
    std::error_code ec;
    fs::remove_all(options.root, ec);
    fs::create_directories(options.root);
    std::ofstream(options.settingsPath) << "admin_password=a\noperator_password=o\nstandby_after_ms=0\n";

    std::vector<std::string_view> files;
    std::string_view rest = fuzz::Text(data, size);
    while (files.size() < kMaxFiles) {
        std::size_t at = rest.find(kSeparator);
        files.push_back(rest.substr(0, at));
        if (at == std::string_view::npos)
            break;
        rest.remove_prefix(at + kSeparator.size());
    }

    tq80::EventLoop loop;
    tq80::FaultSettings faults;
    std::vector<std::pair<std::uint32_t, std::string>> held;
    {
        tq80::CTq80Model model(loop, options, faults, catalog);
        int n = 0;
        for (std::string_view f : files) {
            model.OnStored("/inq/control/" + std::to_string(10000000 + ++n) + ".prt", std::string(f));
            model.Advance(2000);
        }
        model.Advance(60000);

        // A clock the server can show (years 1970 to 9999).
        const long long clock = ClockOf(model.StateLine());
        FUZZ_CHECK(clock >= 0 && clock <= 253402300799LL);

        // What the console fetches fits what it reads of each file.
        FUZZ_CHECK(FileSize(model, model.ConfigPath()) <= tq80::kMaxConfigFile);
        for (const tq80::SJob& j : model.Jobs()) {
            FUZZ_CHECK(FileSize(model, tq80::TicketPath(j.number)) <= tq80::kMaxTicketFile);
            held.emplace_back(j.number, j.ticket.ToString());
        }
        FUZZ_CHECK(FileSize(model, model.JobListPath()) <= 65280);
        FUZZ_CHECK(FileSize(model, model.AccountingPath()) <= 512000);
    }

    // A restart holds the same jobs with the same options.
    tq80::CTq80Model again(loop, options, faults, catalog);
    std::vector<std::pair<std::uint32_t, std::string>> after;
    for (const tq80::SJob& j : again.Jobs())
        after.emplace_back(j.number, j.ticket.ToString());
    FUZZ_CHECK(after == held);
    return 0;
}
