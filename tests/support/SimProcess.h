// Starts the reference server tq80-sim as a child process on ephemeral
// loopback ports for one test, and stops it again.
//
// tq80-sim, started with port 0 for a service, prints one line
// "<service>-port N" per service it listens on, then the line "ready".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::test {

class SimProcess
{
public:
    // root: the server's file tree (created if missing). extraArgs go after
    // the standard ones. The catalog defaults to the shipped strings.txt.
    explicit SimProcess(std::string root, std::vector<std::string> extraArgs = {});
    ~SimProcess();
    SimProcess(const SimProcess&) = delete;
    SimProcess& operator=(const SimProcess&) = delete;

    [[nodiscard]] bool Ready() const { return mReady; }
    // Port of a service ("stream", "status", "raw", "control"), 0 if none.
    [[nodiscard]] int Port(const std::string& service) const;
    [[nodiscard]] const std::string& Root() const { return mRoot; }
    [[nodiscard]] int Pid() const { return mPid; }

    // Sends SIGTERM and waits; returns the exit status (or -1).
    int Stop();
    // Everything the server printed so far on stdout and stderr.
    [[nodiscard]] std::string Output();

private:
    std::string mRoot;
    int mPid = -1;
    int mOutFd = -1;
    bool mReady = false;
    std::map<std::string, int> mPorts;
    std::string mOutput;
};

// A fresh empty temporary directory, removed with its contents on destruction.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    [[nodiscard]] const std::string& Path() const { return mPath; }

private:
    std::string mPath;
};

// The server settings most tests start with: the passwords "a" and "o", and
// the copier never going to standby.
inline constexpr std::string_view kSimSettings =
    "admin_password=a\noperator_password=o\nstandby_after_ms=0\n";

// Writes text as the server's settings file dir/settings.txt; returns its path.
std::string WriteSimSettings(const TempDir& dir, std::string_view text);

// tq80-sim on dir/root reading its settings (text) from dir/settings.txt;
// extraArgs follow. The caller checks Ready().
[[nodiscard]] std::unique_ptr<SimProcess> StartSim(const TempDir& dir, std::string_view settings,
                                                   std::vector<std::string> extraArgs = {});

} // namespace kestrel::test
