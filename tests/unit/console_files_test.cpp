// What the console opens on the machine it runs on: a catalog that is not a
// regular file is refused without waiting, the diagnostic log is created
// for its user alone, and the link's sockets do not leak into programs the
// console starts.
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/SocketPump.h"
#include "support/SimProcess.h"

#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {
namespace {

TEST(ConsoleFiles, CatalogThatIsNoRegularFileIsRefused)
{
    test::TempDir dir;
    const std::string fifo = dir.Path() + "/strings.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    CMessageCatalog catalog;
    // A FIFO with no writer: opening it for a plain read would wait for ever.
    EXPECT_FALSE(catalog.LoadFile(fifo));
    EXPECT_FALSE(catalog.Loaded());
    EXPECT_FALSE(catalog.LoadFile(dir.Path()));
    EXPECT_FALSE(catalog.LoadFile("/dev/null"));

    const std::string real = dir.Path() + "/real.txt";
    std::ofstream(real) << "[ErrorMessages]\n3=Send timed out\n";
    EXPECT_TRUE(catalog.LoadFile(real));
    EXPECT_STREQ(catalog.GetText(kSecErrorMessages, 3), "Send timed out");
}

TEST(ConsoleFiles, DiagnosticLogIsCreatedForItsUserAlone)
{
    test::TempDir dir;
    const std::string path = dir.Path() + "/kestrel.log";
    ManualClock clock;
    {
        DiagnosticLog log(clock, path);
        log.LogLine("LL Queue Open Session");
    }
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // An existing file is appended to and keeps its mode.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    {
        DiagnosticLog log(clock, path);
        log.LogLine("LL Queue Close Session");
    }
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    std::ifstream in(path);
    std::string first, second;
    std::getline(in, first);
    std::getline(in, second);
    EXPECT_NE(first.find("Open Session"), std::string::npos);
    EXPECT_NE(second.find("Close Session"), std::string::npos);
}

// The sockets of this process that a child would inherit.
int InheritableSockets()
{
    int count = 0;
    DIR* d = ::opendir("/proc/self/fd");
    if (!d)
        return -1;
    while (dirent* e = ::readdir(d)) {
        int fd = std::atoi(e->d_name);
        struct stat st
        {
        };
        if (e->d_name[0] == '.' || fd == ::dirfd(d) || ::fstat(fd, &st) != 0 || !S_ISSOCK(st.st_mode))
            continue;
        if ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) == 0)
            ++count;
    }
    ::closedir(d);
    return count;
}

TEST(ConsoleFiles, LinkSocketsAreClosedOnExec)
{
    // A listener that never accepts (the backlog completes the connect) and
    // a datagram socket: nothing else opens sockets while the pump connects.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int datagram = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::listen(listener, 4), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const auto streamPort = ntohs(a.sin_port);
    a.sin_port = 0;
    ASSERT_EQ(::bind(datagram, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(::getsockname(datagram, reinterpret_cast<sockaddr*>(&a), &len), 0);
    const auto statusPort = ntohs(a.sin_port);

    const int before = InheritableSockets();
    ManualClock clock;
    CSocketPump pump{clock};
    pump.SetPorts(streamPort, statusPort);
    ASSERT_TRUE(pump.ConnectServer("127.0.0.1"));
    EXPECT_EQ(InheritableSockets(), before);
    // The session's own connection, opened afresh.
    bool done = false;
    pump.CloseStream(done);
    ASSERT_TRUE(pump.OpenStream(done));
    EXPECT_TRUE(pump.HasStreamSocket());
    EXPECT_EQ(InheritableSockets(), before);
    pump.DisconnectServer();
    ::close(listener);
    ::close(datagram);
}

} // namespace
} // namespace kestrel
