// Runs the `kestrel` program as a user would, with its own environment,
// and collects its standard output, standard error and exit status; and a
// tq80-sim with the console settings that point the program at it.
#pragma once

#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace kestrel::test {

struct KestrelResult
{
    int status = -1; // exit status; -1 when it did not end by itself in time
    std::string out;
    std::string err;
};

// Runs kestrel with args and exactly env (plus PATH). watch, when given, is
// called with the output so far each time more arrives; returning true sends
// the program SIGINT (once).
inline KestrelResult RunKestrel(const std::vector<std::string>& args, const std::vector<std::string>& env,
                                const std::function<bool(const std::string&)>& watch = {},
                                int timeoutMs = 60000)
{
    KestrelResult r;
    int outPipe[2], errPipe[2];
    if (pipe(outPipe) != 0 || pipe(errPipe) != 0)
        return r;
    std::vector<std::string> argv{KESTREL_CLI_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envv = env;
    envv.push_back("PATH=/usr/bin:/bin");
    const pid_t pid = fork();
    if (pid == 0) {
        const int devnull = open("/dev/null", O_RDONLY);
        dup2(devnull, 0);
        dup2(outPipe[1], 1);
        dup2(errPipe[1], 2);
        close(outPipe[0]);
        close(errPipe[0]);
        // No controlling terminal: a password can come only from the file.
        setsid();
        std::vector<char*> a, e;
        for (auto& s : argv)
            a.push_back(s.data());
        a.push_back(nullptr);
        for (auto& s : envv)
            e.push_back(s.data());
        e.push_back(nullptr);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    close(outPipe[1]);
    close(errPipe[1]);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    bool outOpen = true, errOpen = true, interrupted = false, killed = false;
    while (outOpen || errOpen) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        const int n = poll(fds, 2, 200);
        if (std::chrono::steady_clock::now() > deadline && !killed) {
            kill(pid, SIGKILL);
            killed = true;
        }
        if (n <= 0)
            continue;
        char buf[4096];
        for (int i = 0; i < 2; ++i) {
            if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR)))
                continue;
            const ssize_t got = read(fds[i].fd, buf, sizeof buf);
            if (got <= 0) {
                (i == 0 ? outOpen : errOpen) = false;
                continue;
            }
            (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(got));
            if (i == 0 && watch && !interrupted && watch(r.out)) {
                kill(pid, SIGINT);
                interrupted = true;
            }
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    r.status = !killed && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The number of times needle occurs in text.
inline std::size_t Count(const std::string& text, const std::string& needle)
{
    std::size_t n = 0;
    for (std::size_t at = text.find(needle); at != std::string::npos; at = text.find(needle, at + 1))
        ++n;
    return n;
}

// A tq80-sim with known passwords, and the console's settings folder for it:
// machine.ini with its ports and the catalog, [Printers] naming it, and
// profile.ini remembering it.
class CliSim
{
public:
    static constexpr const char* kAdminPassword = "admin-pw";
    static constexpr const char* kOperatorPassword = "operator-pw";
    static constexpr const char* kPrinter = "Tq80 Training";

    explicit CliSim(std::vector<std::string> extraArgs = {}, bool remember = true)
    {
        const std::string settings = mTmp.Path() + "/sim-settings.txt";
        std::ofstream(settings) << "admin_password=" << kAdminPassword
                                << "\noperator_password=" << kOperatorPassword << "\nstandby_after_ms=0\n";
        extraArgs.insert(extraArgs.begin(), {"--settings", settings});
        mSim = std::make_unique<SimProcess>(mTmp.Path() + "/root", extraArgs);
        std::filesystem::create_directories(Config());
        WriteMachineIni({{kPrinter, "\\\\127.0.0.1\\tq80"}});
        if (remember)
            std::ofstream(Config() + "/profile.ini")
                << "[Software\\Quillon\\Kestrel Viewer v1.0\\LastChosenOV]\nname = " << kPrinter
                << "\nport = \\\\127.0.0.1\\tq80\ndriver = Tq80 Colour Server\n";
        std::ofstream(mTmp.Path() + "/operator.pw") << kOperatorPassword << "\n";
        std::ofstream(mTmp.Path() + "/admin.pw") << kAdminPassword << "\n";
        std::ofstream(mTmp.Path() + "/wrong.pw") << "not-the-password\n";
    }

    // machine.ini with the server's ports (withPorts) and these printers.
    void WriteMachineIni(const std::vector<std::pair<std::string, std::string>>& printers,
                         bool withPorts = true)
    {
        std::ofstream ini(Config() + "/machine.ini");
        ini << "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\nViewerPath = " << KESTREL_SOURCE_DIR
            << "/src/res/\n";
        if (withPorts)
            ini << "StreamPort = " << mSim->Port("stream") << "\nStatusPort = " << mSim->Port("status")
                << "\n";
        ini << "[Printers]\n";
        int n = 1;
        for (const auto& [name, port] : printers)
            ini << n++ << " = " << name << " | " << port << " | Tq80 Colour Server\n";
    }

    [[nodiscard]] bool Ready() const { return mSim->Ready(); }
    SimProcess& Sim() { return *mSim; }
    [[nodiscard]] std::string Config() const { return mTmp.Path() + "/config"; }
    [[nodiscard]] std::string Dir() const { return mTmp.Path(); }
    [[nodiscard]] std::string Root() const { return mTmp.Path() + "/root"; }

    // The environment kestrel runs in: this settings folder, no scheduler
    // (a closed loopback port), and a password file when given.
    [[nodiscard]] std::vector<std::string> Env(const std::string& passwordFile = {}) const
    {
        std::vector<std::string> env{"KESTREL_CONFIG_DIR=" + Config(), "CUPS_SERVER=127.0.0.1:1",
                                     "HOME=" + Dir(), "LANG=C"};
        if (!passwordFile.empty())
            env.push_back("KESTREL_PASSWORD_FILE=" + Dir() + "/" + passwordFile);
        return env;
    }
    KestrelResult Run(const std::vector<std::string>& args, const std::string& passwordFile = {})
    {
        return RunKestrel(args, Env(passwordFile));
    }
    // A line to the server's command channel.
    std::string Cmd(const std::string& line) { return Command(mSim->Port("control"), line); }
    // The number of control files the server has received.
    [[nodiscard]] std::size_t ControlFiles() const
    {
        std::size_t n = 0;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(Root() + "/inq/control", ec))
            n += e.is_regular_file() ? 1 : 0;
        return n;
    }

private:
    TempDir mTmp;
    std::unique_ptr<SimProcess> mSim;
};

// The value of "name=" in a command channel answer ("ok pause=8 ...").
inline std::string StateField(const std::string& answer, const std::string& name)
{
    const std::string key = " " + name + "=";
    const std::size_t at = answer.find(key);
    if (at == std::string::npos)
        return {};
    const std::size_t start = at + key.size();
    return answer.substr(start, answer.find(' ', start) - start);
}

} // namespace kestrel::test
