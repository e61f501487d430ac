// A private CUPS scheduler for one test: a temporary ServerRoot, listening
// on 127.0.0.1 only, with its whole state below one temporary directory;
// stopped again on destruction. The CUPS tools run through fork/exec with an
// explicit argument vector and an environment whose CUPS_SERVER names this
// scheduler, so nothing here reaches the machine's own scheduler.
#pragma once

#include "support/SimProcess.h"

#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace kestrel::test {

struct RunResult
{
    int status = -1; // exit status, -1 when it did not exit normally in time
    std::string output;
};

// The path of an installed program in the usual system folders.
[[nodiscard]] std::optional<std::string> FindTool(const char* name);
// A free TCP port on loopback (the caller binds it a moment later).
[[nodiscard]] int FreeTcpPort();
// Runs argv[0] with exactly argv and env to its end (at most timeoutMs) and
// collects its standard output and error.
[[nodiscard]] RunResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                                int timeoutMs = 5000);

class PrivateCupsd
{
public:
    PrivateCupsd();
    ~PrivateCupsd();
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Why a test that needs a scheduler cannot run here (a tool or the
    // socket backend is not installed); nullopt when it can.
    [[nodiscard]] static std::optional<std::string> Unavailable();

    // Writes the configuration, checks it and starts the scheduler; true
    // once "lpstat -r" reports it running. why says what failed.
    [[nodiscard]] bool Start(std::string& why);
    void Stop();
    // Stops the scheduler's process where it stands (SIGSTOP) and lets it go
    // on again: a scheduler that accepts connections but never answers.
    void Freeze();
    void Thaw();

    // Adds an enabled queue printing to deviceUri. With a make and model, the
    // queue gets a small PPD of its own whose model name is that text (CUPS
    // reports it as printer-make-and-model); without one, a raw queue with
    // no PPD. Jobs sent raw pass to the device untouched either way.
    [[nodiscard]] bool AddQueue(const std::string& name, const std::string& deviceUri,
                                const std::string& makeAndModel, std::string& why);

    // Runs a CUPS client tool (lp, lpstat, cancel, ...) against this scheduler.
    [[nodiscard]] RunResult Tool(const std::string& tool, const std::vector<std::string>& args,
                                 int timeoutMs = 5000) const;

    // The environment of every CUPS tool: the private scheduler only.
    [[nodiscard]] std::vector<std::string> Env() const;
    [[nodiscard]] const std::string& Dir() const { return mDir.Path(); }
    [[nodiscard]] int Port() const { return mPort; }
    // The tail of the scheduler's logs, for failure messages.
    [[nodiscard]] std::string Log() const;

private:
    std::string Conf() const;
    std::string Files() const;
    void WriteConfig() const;

    TempDir mDir;
    std::string mCupsd, mLpstat, mLpadmin;
    int mPort = 0;
    pid_t mPid = -1;
    bool mFrozen = false;
};

} // namespace kestrel::test
