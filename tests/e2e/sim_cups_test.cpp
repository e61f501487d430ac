// tq80-sim behind a real CUPS raw queue: a private cupsd on a temporary
// ServerRoot, listening on loopback only, with a queue whose device URI is
// socket://127.0.0.1:<raw port of tq80-sim>. A PostScript file printed with
// "lp -o raw" must arrive byte for byte as a job in the server's job list
// and, once the simulated copier has printed it, as a record in the
// accounting file; CUPS must report the job completed.
//
// The CUPS tools run through fork/exec with an explicit argument vector and
// environment (CUPS_SERVER points at the private scheduler), so nothing here
// reaches the machine's own scheduler. Skipped when cupsd is not installed.
#include "base/MessageCatalog.h"
#include "server/model_readers.h"
#include "support/ProtoClient.h"
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace kestrel::test;
using namespace tq80::test;

namespace {

using Clock = std::chrono::steady_clock;

std::optional<std::string> FindTool(const char* name)
{
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

// A free TCP port on loopback (the scheduler binds it a moment later).
int FreePort()
{
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

struct RunResult
{
    int status = -1; // exit status, -1 when it did not exit normally in time
    std::string output;
};

// Starts argv[0] with exactly argv and env; stdout and stderr go to outFd
// (or /dev/null). Returns the child's pid, -1 on failure.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd)
{
    std::vector<char*> a, e;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = outFd >= 0 ? outFd : open("/dev/null", O_WRONLY);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        execve(a[0], a.data(), e.data());
        _exit(127);
    }
    return pid;
}

// Runs a tool to its end (at most timeoutMs) and collects its output.
RunResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                  int timeoutMs = 5000)
{
    RunResult r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return r;
    pid_t pid = Spawn(argv, env, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count());
        if (left <= 0)
            break;
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, left) <= 0)
            break;
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0)
            break;
        r.output.append(buf, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        // Still running after the output closed or the time ran out.
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return r;
        }
    }
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// A private scheduler on 127.0.0.1:port with its whole state below one
// temporary directory; stopped (SIGTERM, then SIGKILL) on destruction.
class PrivateCupsd
{
public:
    PrivateCupsd(std::string cupsd, std::string lpstat) : mCupsd(std::move(cupsd)), mLpstat(std::move(lpstat))
    {
        // The backends run as the scheduler's unprivileged user and must
        // reach the spool below the temporary directory.
        chmod(mDir.Path().c_str(), 0755);
        for (const char* sub : {"spool", "spool/tmp", "state", "cache", "log"}) {
            std::string d = mDir.Path() + "/" + sub;
            mkdir(d.c_str(), 0755);
        }
    }
    ~PrivateCupsd() { Stop(); }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    // Writes the configuration, checks it and starts the scheduler; true
    // once "lpstat -r" reports it running. why says what failed.
    bool Start(std::string& why)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            mPort = FreePort();
            if (mPort == 0) {
                why = "no free port";
                return false;
            }
            WriteConfig();
            RunResult check = RunTool({mCupsd, "-t", "-c", Conf(), "-s", Files()}, Env());
            if (check.status != 0) {
                why = "cupsd -t rejected the configuration: " + check.output;
                return false;
            }
            int log = open((mDir.Path() + "/log/cupsd.out").c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
            mPid = Spawn({mCupsd, "-f", "-c", Conf(), "-s", Files()}, Env(), log);
            if (log >= 0)
                close(log);
            if (mPid < 0) {
                why = "cannot start cupsd";
                return false;
            }
            const auto end = Clock::now() + std::chrono::seconds(6);
            while (Clock::now() < end) {
                int status = 0;
                if (waitpid(mPid, &status, WNOHANG) == mPid) {
                    mPid = -1; // ended at once: most likely the port was taken meanwhile
                    break;
                }
                RunResult r = RunTool({mLpstat, "-r"}, Env(), 2000);
                if (r.status == 0 && r.output.find("not running") == std::string::npos)
                    return true;
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            Stop();
        }
        why = "cupsd did not come up: " + Log();
        return false;
    }

    void Stop()
    {
        if (mPid <= 0)
            return;
        kill(mPid, SIGTERM);
        int status = 0;
        for (int i = 0; i < 150; ++i) {
            if (waitpid(mPid, &status, WNOHANG) == mPid) {
                mPid = -1;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        kill(mPid, SIGKILL);
        waitpid(mPid, &status, 0);
        mPid = -1;
    }

    // The environment of every CUPS tool: the private scheduler only.
    [[nodiscard]] std::vector<std::string> Env() const
    {
        return {"CUPS_SERVER=127.0.0.1:" + std::to_string(mPort),
                "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
                "HOME=" + mDir.Path(),
                "LANG=C",
                "LC_ALL=C",
                "TMPDIR=" + mDir.Path() + "/spool/tmp"};
    }
    [[nodiscard]] const std::string& Dir() const { return mDir.Path(); }
    [[nodiscard]] std::string Log() const
    {
        std::string out;
        for (const char* f : {"/log/error_log", "/log/cupsd.out"}) {
            std::ifstream in(mDir.Path() + f);
            std::ostringstream s;
            s << in.rdbuf();
            out += s.str();
        }
        return out.size() > 4000 ? out.substr(out.size() - 4000) : out;
    }

private:
    std::string Conf() const { return mDir.Path() + "/cupsd.conf"; }
    std::string Files() const { return mDir.Path() + "/cups-files.conf"; }

    void WriteConfig() const
    {
        std::ofstream(Conf()) << "Listen 127.0.0.1:" << mPort << "\n"
                              << "Browsing Off\nWebInterface No\nLogLevel info\nDefaultAuthType None\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                                 "  </Limit>\n</Policy>\n";
        const std::string& d = mDir.Path();
        std::ofstream(Files()) << "ServerRoot " << d << "\nStateDir " << d << "/state\nCacheDir " << d
                               << "/cache\nRequestRoot " << d << "/spool\nTempDir " << d << "/spool/tmp\n"
                               << "AccessLog " << d << "/log/access_log\nErrorLog " << d
                               << "/log/error_log\nPageLog " << d << "/log/page_log\nPrintcap " << d
                               << "/printcap\nServerBin /usr/lib/cups\n";
    }

    TempDir mDir;
    std::string mCupsd, mLpstat;
    int mPort = 0;
    pid_t mPid = -1;
};

} // namespace

TEST(SimCups, RawQueuePrintsIntoTheJobListAndTheAccountingFile)
{
    const auto cupsd = FindTool("cupsd");
    const auto lpadmin = FindTool("lpadmin");
    const auto lp = FindTool("lp");
    const auto lpstat = FindTool("lpstat");
    if (!cupsd || !lpadmin || !lp || !lpstat)
        GTEST_SKIP() << "CUPS is not installed (cupsd, lpadmin, lp and lpstat are needed; "
                        "scripts/deps installs cups, cups-client and cups-bsd)";
    if (access("/usr/lib/cups/backend/socket", X_OK) != 0)
        GTEST_SKIP() << "the CUPS socket backend /usr/lib/cups/backend/socket is not installed";

    kestrel::CMessageCatalog catalog;
    ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
    TempDir tmp;
    const std::string settings = tmp.Path() + "/settings.txt";
    std::ofstream(settings) << "admin_password=cups-a\noperator_password=cups-o\nstandby_after_ms=0\n";
    // A crawling clock: the job waits in the list until the test moves time on.
    SimProcess sim(tmp.Path() + "/root", {"--speed", "0.0001", "--settings", settings});
    ASSERT_TRUE(sim.Ready()) << sim.Output();
    const int raw = sim.Port("raw"), control = sim.Port("control"), stream = sim.Port("stream");
    ASSERT_NE(raw, 0);
    ASSERT_NE(control, 0);

    PrivateCupsd cups(*cupsd, *lpstat);
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    const auto env = cups.Env();

    const std::string queue = "tq80cups";
    RunResult add =
        RunTool({*lpadmin, "-p", queue, "-E", "-v", "socket://127.0.0.1:" + std::to_string(raw)}, env);
    ASSERT_EQ(add.status, 0) << add.output << cups.Log();

    const std::string job = "%!PS-Adobe-3.0\n%%Title: Quarterly figures, final\n%%For: ines\n"
                            "%%Creator: cups test\n%%Pages: 3\n%%EndComments\n"
                            "%%Page: 1 1\nshowpage\n%%Page: 2 2\nshowpage\n%%Page: 3 3\nshowpage\n%%EOF\n";
    const std::string file = cups.Dir() + "/job.ps";
    std::ofstream(file, std::ios::binary) << job;
    RunResult print = RunTool({*lp, "-d", queue, "-o", "raw", "-t", "cups end-to-end", file}, env);
    ASSERT_EQ(print.status, 0) << print.output << cups.Log();
    ASSERT_NE(print.output.find("request id is " + queue + "-"), std::string::npos) << print.output;

    const std::string listPath = kestrel::CatalogText(catalog, kestrel::kSecMiscellaneous, 4);
    const std::string accountingPath = kestrel::CatalogText(catalog, kestrel::kSecMiscellaneous, 10);
    auto fetch = [&](const std::string& path, std::uint32_t capacity) {
        FetchResult r = Fetch(stream, path, capacity);
        return r.gotHeader && r.header.FileFollows() ? r.body : std::string();
    };

    // The job arrives through the socket backend (bounded: 8 s).
    std::vector<ListedJob> list;
    for (auto end = Clock::now() + std::chrono::seconds(8); Clock::now() < end;) {
        list = ReadJobList(fetch(listPath, 65280));
        if (!list.empty())
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ASSERT_EQ(list.size(), 1u) << cups.Log() << sim.Output();
    const std::uint32_t n = list[0].number;
    EXPECT_EQ(list[0].name, "Quarterly figures, final");
    EXPECT_EQ(list[0].owner, "ines");
    EXPECT_EQ(list[0].count, 3);
    EXPECT_EQ(list[0].queue, 1u);
    char six[16];
    std::snprintf(six, sizeof six, "%06u", n);
    // A raw queue passes the bytes on untouched.
    EXPECT_EQ(fetch(std::string("/orvellia/queue/") + six + ".dat", 65280), job);
    EXPECT_TRUE(TicketBody(fetch(std::string("/orvellia/queue/") + six + ".jtk", 4096)).starts_with("="));

    // CUPS counts the job delivered once the backend has written it all.
    bool completed = false;
    for (auto end = Clock::now() + std::chrono::seconds(5); Clock::now() < end && !completed;) {
        RunResult done = RunTool({*lpstat, "-W", "completed", "-o", queue}, env);
        completed = done.output.find(queue + "-") != std::string::npos;
        if (!completed)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_TRUE(completed) << cups.Log();

    // Simulated time: rip, print, then the job leaves the list for the
    // accounting file.
    for (int step = 0; step < 400 && !ReadJobList(fetch(listPath, 65280)).empty(); ++step)
        ASSERT_TRUE(Command(control, "advance 500").starts_with("ok"));
    EXPECT_TRUE(ReadJobList(fetch(listPath, 65280)).empty());
    auto records = ReadAccounting(fetch(accountingPath, 512000));
    ASSERT_EQ(records.size(), 1u);
    ASSERT_EQ(records[0].size(), 23u);
    EXPECT_EQ(records[0][0], "32"); // completed, no error bit
    EXPECT_EQ(records[0][2], std::to_string(n));
    EXPECT_EQ(records[0][5], std::to_string(job.size()));
    EXPECT_EQ(records[0][7], "\"ines\"");
    EXPECT_EQ(records[0][9], "\"Quarterly figures, final\"");
    EXPECT_EQ(records[0][15], "3");

    cups.Stop();
    EXPECT_EQ(sim.Stop(), 0);
}
