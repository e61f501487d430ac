// Child-process handling for tests that run against tq80-sim.
#include "support/SimProcess.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace kestrel::test {

// Runs the simulator as a child whose stdout and stderr share one pipe, and learns its ports from
// what it prints there. The constructor forks and parses lines until "ready", the end of the
// output or the deadline. Stop ends and reaps the child, and the destructor calls it before
// closing the pipe. StartSim puts the settings file and the server's tree inside a TempDir, which
// therefore has to outlive the process.
SimProcess::SimProcess(std::string root, std::vector<std::string> extraArgs) : mRoot(std::move(root))
{
    std::filesystem::create_directories(mRoot);
    std::vector<std::string> args = {TQ80_SIM_PATH,
                                     "--root",
                                     mRoot,
                                     "--bind",
                                     "127.0.0.1",
                                     "--stream-port",
                                     "0",
                                     "--status-port",
                                     "0",
                                     "--raw-port",
                                     "0",
                                     "--control-port",
                                     "0",
                                     "--catalog",
                                     KESTREL_CATALOG_PATH};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());

    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return;
    mPid = fork();
    if (mPid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        // The pointers in argv refer to the strings in args, which stay alive until execv replaces
        // the process. If execv returns, it failed, and the child leaves with 127.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    // While the parent held this write end, read could not report the end of the output after the
    // child exits.
    close(pipeFds[1]);
    mOutFd = pipeFds[0];
    if (mPid < 0)
        return;

    // Read "<service>-port N" lines until "ready" (10 s at most).
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string pending;
    while (!mReady && std::chrono::steady_clock::now() < deadline) {
        pollfd p{mOutFd, POLLIN, 0};
        // Waiting 100 ms at a time lets the loop test the deadline even when the child prints
        // nothing.
        if (poll(&p, 1, 100) <= 0)
            continue;
        char buf[512];
        ssize_t n = read(mOutFd, buf, sizeof buf);
        if (n <= 0)
            break;
        mOutput.append(buf, static_cast<std::size_t>(n));
        // A read can end in mid-line, so the rest waits here: "raw-po" and then "rt 9100\n" still
        // make one line.
        pending.append(buf, static_cast<std::size_t>(n));
        std::size_t nl;
        while ((nl = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, nl);
            pending.erase(0, nl + 1);
            if (line == "ready") {
                mReady = true;
                break;
            }
            std::istringstream in(line);
            std::string key;
            int port = 0;
            // "stream-port 4711" is stored as 4711 under "stream". A bare "-port" is five
            // characters long and is skipped.
            if (in >> key >> port && key.size() > 5 && key.ends_with("-port"))
                mPorts[key.substr(0, key.size() - 5)] = port;
        }
    }
}

SimProcess::~SimProcess()
{
    Stop();
    if (mOutFd >= 0)
        close(mOutFd);
}

int SimProcess::Port(const std::string& service) const
{
    auto it = mPorts.find(service);
    return it == mPorts.end() ? 0 : it->second;
}

int SimProcess::Stop()
{
    // After a first Stop mPid is -1, so the destructor can call it again without signalling
    // anything.
    if (mPid <= 0)
        return -1;
    kill(mPid, SIGTERM);
    int status = 0;
    int result = -1;
    // 100 tries of 20 ms give the child about two seconds to end by itself.
    for (int i = 0; i < 100; ++i) {
        pid_t r = waitpid(mPid, &status, WNOHANG);
        if (r == mPid) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            break;
        }
        usleep(20000);
    }
    // The result is also -1 for a child that a signal ended. waitpid returns 0 only while the
    // child still runs, so SIGKILL goes to no process already reaped.
    if (result == -1 && waitpid(mPid, &status, WNOHANG) == 0) {
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
    }
    mPid = -1;
    return result;
}

std::string SimProcess::Output()
{
    if (mOutFd >= 0) {
        pollfd p{mOutFd, POLLIN, 0};
        // The zero timeout takes what is in the pipe now and does not wait for more.
        while (poll(&p, 1, 0) > 0 && (p.revents & POLLIN)) {
            char buf[4096];
            ssize_t n = read(mOutFd, buf, sizeof buf);
            if (n <= 0)
                break;
            mOutput.append(buf, static_cast<std::size_t>(n));
        }
    }
    return mOutput;
}

TempDir::TempDir()
{
    std::string tmpl = (std::filesystem::temp_directory_path() / "kestrel-test-XXXXXX").string();
    // mkdtemp fills in the X characters in place. If it fails, mPath stays empty and the
    // destructor removes nothing.
    if (mkdtemp(tmpl.data()))
        mPath = tmpl;
}

TempDir::~TempDir()
{
    if (!mPath.empty()) {
        std::error_code ec;
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::filesystem::remove_all(mPath, ec);
    }
}

std::string WriteSimSettings(const TempDir& dir, std::string_view text)
{
    const std::string path = dir.Path() + "/settings.txt";
    std::ofstream(path) << text;
    return path;
}

std::unique_ptr<SimProcess> StartSim(const TempDir& dir, std::string_view settings,
                                     std::vector<std::string> extraArgs)
{
    std::vector<std::string> args = {"--settings", WriteSimSettings(dir, settings)};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return std::make_unique<SimProcess>(dir.Path() + "/root", std::move(args));
}

} // namespace kestrel::test
