// Starts the reference server tq80-sim as a child process on ephemeral
// loopback ports for one test, and stops it again.
//
// tq80-sim, started with port 0 for a service, prints one line
// "<service>-port N" per service it listens on, then the line "ready".
#pragma once

#include <map>
#include <string>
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

} // namespace kestrel::test
