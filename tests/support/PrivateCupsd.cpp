// A private CUPS scheduler for one test (see PrivateCupsd.h).
#include "support/PrivateCupsd.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace kestrel::test {

namespace {

using Clock = std::chrono::steady_clock;

// Starts argv[0] with exactly argv and env; stdout and stderr go to outFd
// (or /dev/null). Returns the child's pid, -1 on failure.
pid_t Spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, int outFd)
{
    // Both pointer arrays are built before the fork, so the child allocates nothing and goes
    // straight to system calls. They point into the caller's strings, which stay alive through the
    // call.
    std::vector<char*> a, e;
    for (const auto& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    // execve finds the end of each array by its null pointer.
    a.push_back(nullptr);
    for (const auto& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = outFd >= 0 ? outFd : open("/dev/null", O_WRONLY);
        dup2(in, 0);
        // The copies on 1 and 2 do not inherit close-on-exec, so they survive execve while a
        // descriptor opened with O_CLOEXEC, such as RunTool's pipe, closes there.
        dup2(out, 1);
        dup2(out, 2);
        execve(a[0], a.data(), e.data());
        // Reached only when execve fails. _exit skips the exit handlers and unflushed stdio
        // buffers copied from the parent, and RunTool then reports status 127.
        _exit(127);
    }
    return pid;
}

} // namespace

std::optional<std::string> FindTool(const char* name)
{
    // The first folder with an executable of that name wins; the PATH of the test process plays no
    // part.
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/sbin", "/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return std::nullopt;
}

int FreeTcpPort()
{
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    // The port in a is still 0, which lets the kernel pick a free one, and getsockname reads it
    // back. The socket is closed before returning, so another process can take the port before the
    // caller binds it; Start copes by trying again with a new one.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

RunResult RunTool(const std::vector<std::string>& argv, const std::vector<std::string>& env, int timeoutMs)
{
    RunResult r;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return r;
    pid_t pid = Spawn(argv, env, fds[1]);
    // The parent has to drop its own write end: read reports the end of output only when all write
    // ends are closed, and the loop below would otherwise run until the time is up.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    char buf[4096];
    for (;;) {
        // The limit covers the whole run, not each read: with 5000 ms allowed and 1200 ms gone,
        // poll waits 3800 ms at most.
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
    // waitpid returns 0 while the child runs. It then gets up to 50 waits of 20 ms, about one
    // second beyond timeoutMs, before it is killed.
    if (waitpid(pid, &status, WNOHANG) == 0) {
        // Still running after the output closed or the time ran out.
        for (int i = 0; i < 50 && waitpid(pid, &status, WNOHANG) == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        // If the loop above already reaped the child, this call returns -1 and leaves status as it
        // was, so the kill happens only to a child that still runs.
        if (waitpid(pid, &status, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            // The killed child is reaped, status stays -1, and the output read so far is still
            // returned.
            return r;
        }
    }
    // A tool ended by a signal also keeps status -1.
    if (WIFEXITED(status))
        r.status = WEXITSTATUS(status);
    return r;
}

// A tool that is not found keeps its bare name, so construction goes through without CUPS. execve
// does not search PATH, so the failure shows up later, when the tool is run.
PrivateCupsd::PrivateCupsd()
    : mCupsd(FindTool("cupsd").value_or("cupsd")), mLpstat(FindTool("lpstat").value_or("lpstat")),
      mLpadmin(FindTool("lpadmin").value_or("lpadmin"))
{
    // The backends run as the scheduler's unprivileged user and must
    // reach the spool below the temporary directory.
    chmod(mDir.Path().c_str(), 0755);
    // mkdir creates only the last folder of a path, so spool has to come before spool/tmp.
    for (const char* sub : {"spool", "spool/tmp", "state", "cache", "log"}) {
        std::string d = mDir.Path() + "/" + sub;
        mkdir(d.c_str(), 0755);
    }
}

PrivateCupsd::~PrivateCupsd()
{
    Stop();
}

std::optional<std::string> PrivateCupsd::Unavailable()
{
    for (const char* tool : {"cupsd", "lpadmin", "lp", "lpstat", "cancel"})
        if (!FindTool(tool))
            return std::string("CUPS is not installed (") + tool +
                   " is missing; scripts/deps installs cups, cups-client and cups-bsd)";
    if (access("/usr/lib/cups/backend/socket", X_OK) != 0)
        return std::string("the CUPS socket backend /usr/lib/cups/backend/socket is not installed");
    return std::nullopt;
}

// Makes up to three attempts, each on a new port, because the port from FreeTcpPort can be lost
// before cupsd binds it. An early exit of cupsd or six seconds without a good answer leads to the
// next attempt; no port, a rejected configuration or a failed fork returns false at once.
bool PrivateCupsd::Start(std::string& why)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        mPort = FreeTcpPort();
        if (mPort == 0) {
            why = "no free port";
            return false;
        }
        // Written anew in each attempt because it holds mPort. Env reads the same field, so lpstat
        // asks at the port cupsd was told to use.
        WriteConfig();
        RunResult check = RunTool({mCupsd, "-t", "-c", Conf(), "-s", Files()}, Env());
        if (check.status != 0) {
            why = "cupsd -t rejected the configuration: " + check.output;
            return false;
        }
        int log =
            open((mDir.Path() + "/log/cupsd.out").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
        // With -f cupsd stays in the foreground, so mPid is the scheduler itself; if it went into
        // the background, the signals of Stop and Freeze would miss it.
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
                // The child is reaped and its pid may be reused, so clearing mPid keeps the Stop
                // below from signalling it.
                mPid = -1; // ended at once: most likely the port was taken meanwhile
                break;
            }
            RunResult r = RunTool({mLpstat, "-r"}, Env(), 2000);
            // Checks the text as well as the status. Env sets LC_ALL=C, which keeps the message in
            // English for this search.
            if (r.status == 0 && r.output.find("not running") == std::string::npos)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        Stop();
    }
    why = "cupsd did not come up: " + Log();
    return false;
}

void PrivateCupsd::Stop()
{
    // Makes a second call do nothing, and keeps -1 away from kill, where it would address every
    // process the user may signal.
    if (mPid <= 0)
        return;
    // A process held by SIGSTOP does not act on SIGTERM until it is continued, so without this the
    // wait below would run its full 3 seconds (150 times 20 ms) and end in SIGKILL.
    Thaw();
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

void PrivateCupsd::Freeze()
{
    // mFrozen is set only when the signal was delivered, and Thaw sends SIGCONT only when it is
    // set.
    if (mPid > 0 && !mFrozen && kill(mPid, SIGSTOP) == 0)
        mFrozen = true;
}

void PrivateCupsd::Thaw()
{
    if (mPid > 0 && mFrozen) {
        kill(mPid, SIGCONT);
        mFrozen = false;
    }
}

bool PrivateCupsd::AddQueue(const std::string& name, const std::string& deviceUri,
                            const std::string& makeAndModel, std::string& why)
{
    // The place of -E matters to lpadmin: after -p it enables the queue and lets it accept jobs,
    // while before -p it asks for encryption.
    std::vector<std::string> args{mLpadmin, "-p", name, "-E", "-v", deviceUri};
    if (!makeAndModel.empty()) {
        // The text is placed inside quoted PPD values, which a quote would end early and a line
        // break would split.
        if (makeAndModel.find_first_of("\"\r\n") != std::string::npos) {
            why = "a make and model cannot hold quotes or line breaks";
            return false;
        }
        const std::string ppd = mDir.Path() + "/" + name + ".ppd";
        const std::string quoted = "\"" + makeAndModel + "\"";
        // The stream is a temporary that closes at the end of this statement, so the whole PPD is
        // written before lpadmin reads it.
        std::ofstream(ppd)
            << "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n"
               "*LanguageVersion: English\n*LanguageEncoding: ISOLatin1\n"
               "*PCFileName: \"TEST.PPD\"\n*Manufacturer: \"Test\"\n*Product: \"(Test)\"\n"
            << "*ModelName: " << quoted << "\n*ShortNickName: " << quoted << "\n*NickName: " << quoted
            << "\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n*ColorDevice: True\n"
               "*DefaultColorSpace: CMYK\n*FileSystem: False\n*Throughput: \"1\"\n"
               "*TTRasterizer: Type42\n*cupsSNMPSupplies: False\n"
               "*OpenUI *PageSize: PickOne\n*OrderDependency: 10 AnySetup *PageSize\n"
               "*DefaultPageSize: A4\n*PageSize A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*CloseUI: *PageSize\n"
               "*OpenUI *PageRegion: PickOne\n*OrderDependency: 10 AnySetup *PageRegion\n"
               "*DefaultPageRegion: A4\n*PageRegion A4: \"<</PageSize[595 842]>>setpagedevice\"\n"
               "*CloseUI: *PageRegion\n"
               "*DefaultImageableArea: A4\n*ImageableArea A4: \"0 0 595 842\"\n"
               "*DefaultPaperDimension: A4\n*PaperDimension A4: \"595 842\"\n";
        args.push_back("-P");
        args.push_back(ppd);
    }
    RunResult r = RunTool(args, Env());
    if (r.status != 0) {
        why = "lpadmin failed: " + r.output + Log();
        return false;
    }
    return true;
}

RunResult PrivateCupsd::Tool(const std::string& tool, const std::vector<std::string>& args,
                             int timeoutMs) const
{
    std::vector<std::string> argv{FindTool(tool.c_str()).value_or(tool)};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunTool(argv, Env(), timeoutMs);
}

std::vector<std::string> PrivateCupsd::Env() const
{
    // RunTool hands over exactly this list, so the tools inherit nothing from the test's own
    // environment. The port is read on each call and is 0 before Start.
    return {"CUPS_SERVER=127.0.0.1:" + std::to_string(mPort),
            "PATH=/usr/sbin:/usr/bin:/sbin:/bin",
            "HOME=" + mDir.Path(),
            "LANG=C",
            "LC_ALL=C",
            "TMPDIR=" + mDir.Path() + "/spool/tmp"};
}

std::string PrivateCupsd::Log() const
{
    std::string out;
    // A log that does not exist adds nothing. The cut below drops the oldest text first: of 5000
    // bytes, the first 1000 go, which come from error_log if it is that long.
    for (const char* f : {"/log/error_log", "/log/cupsd.out"}) {
        std::ifstream in(mDir.Path() + f);
        std::ostringstream s;
        s << in.rdbuf();
        out += s.str();
    }
    return out.size() > 4000 ? out.substr(out.size() - 4000) : out;
}

std::string PrivateCupsd::Conf() const
{
    return mDir.Path() + "/cupsd.conf";
}

std::string PrivateCupsd::Files() const
{
    return mDir.Path() + "/cups-files.conf";
}

void PrivateCupsd::WriteConfig() const
{
    std::ofstream(Conf()) << "Listen 127.0.0.1:" << mPort << "\n"
                          << "Browsing Off\nWebInterface No\nLogLevel info\nDefaultAuthType None\n"
                             "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                             "<Policy default>\n  <Limit All>\n    Order allow,deny\n    Allow all\n"
                             "  </Limit>\n</Policy>\n";
    const std::string& d = mDir.Path();
    // All paths lie below the temporary directory except ServerBin, which must point to the
    // installed CUPS programs, the socket backend among them.
    std::ofstream(Files()) << "ServerRoot " << d << "\nStateDir " << d << "/state\nCacheDir " << d
                           << "/cache\nRequestRoot " << d << "/spool\nTempDir " << d << "/spool/tmp\n"
                           << "AccessLog " << d << "/log/access_log\nErrorLog " << d
                           << "/log/error_log\nPageLog " << d << "/log/page_log\nPrintcap " << d
                           << "/printcap\nServerBin /usr/lib/cups\n";
}

} // namespace kestrel::test
