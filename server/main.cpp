// tq80-sim, the reference Tq80 print server: the stream and status services
// over a file tree, with a simulated copier behind them.
#include "CommandLine.h"
#include "EventLoop.h"
#include "model/Tq80Model.h"
#include "PathGuard.h"
#include "ServerLog.h"
#include "StatusService.h"
#include "StreamService.h"
#include "UniqueFd.h"
#include "base/MessageCatalog.h"

#include <csignal>
#include <cstdio>
#include <exception>
#include <fcntl.h>
#include <filesystem>
#include <iostream>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

// ---------------------------------------------------------------------------
// The simulated print server behind the services. This is the one place
// that chooses it.
std::unique_ptr<tq80::ServerModel> CreateModel(tq80::EventLoop& loop, const tq80::SimOptions& options,
                                               const kestrel::CMessageCatalog& catalog,
                                               tq80::FaultSettings& faults, const tq80::CPathGuard& guard)
{
    return std::make_unique<tq80::CTq80Model>(loop, options, faults, catalog);
}
// ---------------------------------------------------------------------------

// SIGTERM and SIGINT end the loop through a pipe the loop watches, so the
// handler itself does nothing but write one byte.
int gSignalPipe = -1;

// Runs in signal context, where only async-signal-safe calls such as write() are allowed. The pipe
// is non-blocking, so a full one makes the write fail at once instead of hanging the process.
void OnSignal(int)
{
    if (gSignalPipe >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(gSignalPipe, &c, 1);
    }
}

// The shipped catalog: share/kestrel-viewer/strings.txt beside the
// installed program, else the source tree's copy.
std::string DefaultCatalogPath()
{
    // The error_code overloads keep a failed lookup from throwing: an unreadable link or an absent
    // installed file just moves on to the fallback below.
    std::error_code ec;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        // Two parent steps lead from the program to its prefix: /usr/bin/tq80-sim gives /usr,
        // hence /usr/share/kestrel-viewer/strings.txt.
        auto installed = exe.parent_path().parent_path() / "share" / "kestrel-viewer" / "strings.txt";
        if (std::filesystem::is_regular_file(installed, ec))
            return installed.string();
    }
#ifdef TQ80_SOURCE_CATALOG
    return TQ80_SOURCE_CATALOG;
#else
    return {};
#endif
}

} // namespace

int main(int argc, char** argv)
{
    tq80::CommandLine cl;
    std::string error;
    // argv[0] is skipped. A bad command line exits with 2, a failed start with 1, so a calling
    // script can tell them apart.
    if (!tq80::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), cl, error)) {
        std::cerr << "tq80-sim: " << error << "\n\n" << tq80::UsageText();
        return 2;
    }
    if (cl.help) {
        std::cout << tq80::UsageText();
        return 0;
    }
    tq80::SimOptions& options = cl.options;
    tq80::CServerLog log(cl.verbose);

    std::error_code ec;
    // ec is not looked at, because the guard's check below decides whether the root can be used.
    std::filesystem::create_directories(options.root, ec);
    tq80::CPathGuard guard(options.root);
    if (!guard.Valid()) {
        std::cerr << "tq80-sim: cannot open the root directory " << options.root << "\n";
        return 1;
    }

    if (options.catalogPath.empty())
        options.catalogPath = DefaultCatalogPath();
    kestrel::CMessageCatalog catalog;
    if (options.catalogPath.empty() || !catalog.LoadFile(options.catalogPath)) {
        std::cerr << "tq80-sim: cannot load the message catalog \"" << options.catalogPath
                  << "\" (give it with --catalog)\n";
        return 1;
    }

    // Without this, writing to a socket whose client has gone would end the whole process; now the
    // write fails with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::cerr << "tq80-sim: cannot create the signal pipe\n";
        return 1;
    }
    tq80::CUniqueFd signalRead(pipeFds[0]);
    tq80::CUniqueFd signalWrite(pipeFds[1]);
    gSignalPipe = signalWrite.Get();
    struct sigaction sa
    {
    };
    sa.sa_handler = OnSignal;
    sigemptyset(&sa.sa_mask);
    ::sigaction(SIGTERM, &sa, nullptr);
    ::sigaction(SIGINT, &sa, nullptr);

    tq80::EventLoop loop;
    // The byte stays unread, since one signal is enough to end the run.
    loop.Watch(signalRead.Get(), POLLIN, [&loop](short) { loop.Stop(); });

    tq80::FaultSettings& faults = cl.faults;
    std::unique_ptr<tq80::ServerModel> model;
    std::vector<std::pair<std::string, int>> modelPorts;
    try {
        // The model is built before the services that refer to it, and the loop before them all.
        // Locals are destroyed in reverse, so the services go first, then the model, then the
        // loop.
        model = CreateModel(loop, options, catalog, faults, guard);
    } catch (const std::exception& e) {
        std::cerr << "tq80-sim: " << e.what() << "\n";
        return 1;
    }

    tq80::CStreamService stream(loop, guard, *model, faults, log);
    tq80::CStatusService status(loop, *model, faults, log);
    if (!stream.Listen(options.bind, options.streamPort, error)) {
        std::cerr << "tq80-sim: stream service: " << error << "\n";
        return 1;
    }
    if (!status.Listen(options.bind, options.statusPort, error)) {
        std::cerr << "tq80-sim: status service: " << error << "\n";
        return 1;
    }
    try {
        // Started only once both services listen, so a port that is taken ends the program before
        // the model starts.
        modelPorts = model->Start();
    } catch (const std::exception& e) {
        std::cerr << "tq80-sim: " << e.what() << "\n";
        return 1;
    }

    std::cout << "stream-port " << stream.Port() << "\n"
              << "status-port " << status.Port() << "\n";
    for (const auto& [service, port] : modelPorts)
        std::cout << service << "-port " << port << "\n";
    // endl flushes, which matters when standard output is a pipe: a parent process waiting for
    // this line gets it at once.
    std::cout << "ready" << std::endl;

    loop.Run();
    // Cleared before the pipe's owners close it on return: a later signal finds -1 and writes
    // nothing, rather than writing to a closed or reused descriptor.
    gSignalPipe = -1;
    return 0;
}
