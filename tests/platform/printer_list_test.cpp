// The printer list: device URIs written as port names, machine.ini's
// [Printers], the queues of a real (private) scheduler, and schedulers that
// are not there or do not answer.
#include "platform/CupsPrinterList.h"
#include "platform/PrinterList.h"
#include "platform/Settings.h"
#include "support/PrivateCupsd.h"
#include "support/SimProcess.h"

#include <arpa/inet.h>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel {

// Found by argument lookup, for the expectations below.
inline bool operator==(const PrinterInfo& a, const PrinterInfo& b)
{
    return a.name == b.name && a.port == b.port && a.driver == b.driver;
}

inline void PrintTo(const PrinterInfo& p, std::ostream* os)
{
    *os << "{" << p.name << " | " << p.port << " | " << p.driver << "}";
}

namespace {

TEST(PrinterPort, DeviceUriToPortName)
{
    const struct
    {
        const char* uri;
        const char* port;
    } cases[] = {
        // The network schemes become \\host\queue.
        {"socket://10.1.2.3:9100", R"(\\10.1.2.3\9100)"},
        {"socket://tq80-hall", R"(\\tq80-hall\9100)"},
        {"socket://127.0.0.1:39911/", R"(\\127.0.0.1\39911)"},
        {"SOCKET://Tq80-Hall:9101", R"(\\Tq80-Hall\9101)"},
        {"lpd://tq80-hall/ORVELLIAN", R"(\\tq80-hall\ORVELLIAN)"},
        {"lpd://tq80-hall/ORVELLIAN?reserve=none&banner=no", R"(\\tq80-hall\ORVELLIAN)"},
        {"lpd://tq80-hall:515/my%20queue", R"(\\tq80-hall\my queue)"},
        {"ipp://tq80-hall:631/printers/tq80", R"(\\tq80-hall\tq80)"},
        {"ipp://tq80-hall/printers/tq80/", R"(\\tq80-hall\tq80)"},
        {"ipps://print.example:443/ipp/print", R"(\\print.example\print)"},
        {"ipp://[::1]:631/printers/q", R"(\\::1\q)"},
        {"smb://tq80-hall/ORVELLIAN", R"(\\tq80-hall\ORVELLIAN)"},
        {"smb://WORKGROUP/tq80-hall/ORVELLIAN", R"(\\tq80-hall\ORVELLIAN)"},
        // Credentials never reach the port name.
        {"smb://ines:s3cret@tq80-hall/ORVELLIAN", R"(\\tq80-hall\ORVELLIAN)"},
        {"ipp://ines:s3cret@tq80-hall/printers/tq80", R"(\\tq80-hall\tq80)"},
        // Everything else stands as it is (less any user information).
        {"usb://Maker/Model?serial=42", "usb://Maker/Model?serial=42"},
        {"file:///dev/null", "file:///dev/null"},
        {"dnssd://Tq80._ipp._tcp.local/", "dnssd://Tq80._ipp._tcp.local/"},
        {"http://ines:s3cret@tq80-hall:631/printers/tq80", "http://tq80-hall:631/printers/tq80"},
        {"parallel:/dev/lp0", "parallel:/dev/lp0"},
        {"", ""},
        // A network URI without a host or a queue has no \\host\queue form.
        {"lpd://tq80-hall", "lpd://tq80-hall"},
        {"ipp://tq80-hall/", "ipp://tq80-hall/"},
        {"socket://", "socket://"},
        {"socket://:9100", "socket://:9100"},
        {"lpd:/tq80-hall/queue", "lpd:/tq80-hall/queue"},
        // Nor one whose parts would break it up or carry control characters.
        {"lpd://tq80-hall/a%5Cb", "lpd://tq80-hall/a%5Cb"},
        {"lpd://tq80-hall/a%0Ab", "lpd://tq80-hall/a%0Ab"},
        {"lpd://tq80-hall/a%2", "lpd://tq80-hall/a%2"},
        {"ipp://[::1/printers/q", "ipp://[::1/printers/q"},
        // ... and still less its user information.
        {"ipp://u:pw@[::1/printers/q", "ipp://[::1/printers/q"},
        {"ipp://u:pw@[::1]x/printers/q", "ipp://[::1]x/printers/q"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CCupsPrinterList::PortFromDeviceUri(c.uri), c.port) << c.uri;
}

TEST(MachinePrinters, EntriesOfThePrintersSection)
{
    const struct
    {
        const char* value;
        std::optional<PrinterInfo> printer;
    } cases[] = {
        {R"(Tq80 Hall | \\tq80-hall\ORVELLIAN | Tq80 Colour Server)",
         PrinterInfo{"Tq80 Hall", R"(\\tq80-hall\ORVELLIAN)", "Tq80 Colour Server"}},
        {R"(Tq80|\\127.0.0.1\9100|Tq80 Colour Server)",
         PrinterInfo{"Tq80", R"(\\127.0.0.1\9100)", "Tq80 Colour Server"}},
        {R"(Office laser | \\office\lp)", PrinterInfo{"Office laser", R"(\\office\lp)", ""}},
        {"Local|LPT1:|Some Driver|extra", PrinterInfo{"Local", "LPT1:", "Some Driver|extra"}},
        {"Unplugged | |", PrinterInfo{"Unplugged", "", ""}},
        {"No port at all", std::nullopt},
        {" | \\\\host\\q | Tq80 Colour Server", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CPrinterList::ParseMachineEntry(c.value), c.printer) << c.value;

    test::TempDir dir;
    const std::string machine = dir.Path() + "/machine.ini";
    std::ofstream(machine) << "[SOFTWARE\\Quillon\\Kestrel Viewer v1.0]\nViewerPath = /x/\n"
                              "[printers]\n"
                              "1 = Tq80 Hall | \\\\tq80-hall\\ORVELLIAN | Tq80 Colour Server\n"
                              "; 2 = Commented | \\\\x\\y | z\n"
                              "2 = broken\n"
                              "3 = Second | \\\\tq80-b\\ORVELLIAN | Tq80 Colour Server\n"
                              "1 = Tq80 Hall | \\\\tq80-hall2\\ORVELLIAN | Tq80 Colour Server\n"
                              "[Other]\n4 = Not | \\\\a\\b | c\n";
    CSettingsStore settings(machine, dir.Path() + "/profile.ini");
    std::vector<PrinterInfo> expected{{"Tq80 Hall", R"(\\tq80-hall2\ORVELLIAN)", "Tq80 Colour Server"},
                                      {"Second", R"(\\tq80-b\ORVELLIAN)", "Tq80 Colour Server"}};
    EXPECT_EQ(CPrinterList::MachinePrinters(settings), expected);
    // No scheduler on this port: the list is machine.ini's alone.
    CPrinterList list(settings, CupsServer{"127.0.0.1", test::FreeTcpPort(), 500});
    EXPECT_EQ(list.EnumPrinters(), expected);
}

TEST(CupsPrinters, NoSchedulerGivesAnEmptyList)
{
    // Nobody listens on the port: the connect is refused at once.
    CCupsPrinterList refused(CupsServer{"127.0.0.1", test::FreeTcpPort(), 500});
    EXPECT_TRUE(refused.EnumPrinters().empty());

    // A scheduler that takes the connection but never answers: the wait
    // ends at the time-out.
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ASSERT_EQ(listen(fd, 4), 0);
    ASSERT_EQ(getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len), 0);
    CCupsPrinterList silent(CupsServer{"127.0.0.1", ntohs(a.sin_port), 300});
    EXPECT_TRUE(silent.EnumPrinters().empty());
    close(fd);
}

TEST(CupsPrinters, PrivateSchedulerListsItsQueues)
{
    if (auto why = test::PrivateCupsd::Unavailable())
        GTEST_SKIP() << *why;
    test::PrivateCupsd cups;
    std::string why;
    ASSERT_TRUE(cups.Start(why)) << why;
    ASSERT_TRUE(cups.AddQueue("tq80hall", "socket://127.0.0.1:39911", "Tq80 Colour Server", why)) << why;
    ASSERT_TRUE(cups.AddQueue("office", "lpd://office-host/lp", "", why)) << why;

    CCupsPrinterList cupsList(CupsServer{"127.0.0.1", cups.Port(), 2000});
    std::vector<PrinterInfo> printers = cupsList.EnumPrinters();
    ASSERT_EQ(printers.size(), 2u) << cups.Log();
    auto find = [&](const std::string& name) {
        for (const PrinterInfo& p : printers)
            if (p.name == name)
                return p;
        return PrinterInfo{};
    };
    EXPECT_EQ(find("tq80hall"), (PrinterInfo{"tq80hall", R"(\\127.0.0.1\39911)", "Tq80 Colour Server"}));
    const PrinterInfo office = find("office");
    EXPECT_EQ(office.port, R"(\\office-host\lp)");
    EXPECT_NE(office.driver, "Tq80 Colour Server");

    // machine.ini's printers follow; one named like a queue is left out.
    test::TempDir dir;
    const std::string machine = dir.Path() + "/machine.ini";
    std::ofstream(machine) << "[Printers]\n1 = tq80hall | \\\\elsewhere\\q | Tq80 Colour Server\n"
                              "2 = Tq80 B | \\\\tq80-b\\ORVELLIAN | Tq80 Colour Server\n";
    CSettingsStore settings(machine, dir.Path() + "/profile.ini");
    CPrinterList all(settings, CupsServer{"127.0.0.1", cups.Port(), 2000});
    std::vector<PrinterInfo> both = all.EnumPrinters();
    ASSERT_EQ(both.size(), 3u);
    EXPECT_EQ(both[2], (PrinterInfo{"Tq80 B", R"(\\tq80-b\ORVELLIAN)", "Tq80 Colour Server"}));
    for (const PrinterInfo& p : both)
        EXPECT_NE(p.port, R"(\\elsewhere\q)");

    // A scheduler that stopped where it stands gives an empty list in time.
    cups.Freeze();
    CCupsPrinterList frozen(CupsServer{"127.0.0.1", cups.Port(), 300});
    EXPECT_TRUE(frozen.EnumPrinters().empty());
    cups.Thaw();
}

} // namespace
} // namespace kestrel
