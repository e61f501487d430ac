// Desktop notifications: with no session bus in the environment (none named,
// a socket that is not there, only a network transport) nothing is tried
// and Notify returns at once; the address rules; and against a private
// dbus-daemon that this test starts, with a notification server of its own
// on that bus, the call carries the title, the text as plain text, and the
// id of the notification it replaces.
#include "platform/DesktopNotifier.h"
#include "support/SimProcess.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QFile>
#include <QObject>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QVariantMap>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace kestrel {
namespace {

// Creates the process's one QCoreApplication on first use and returns the same one afterwards. The
// event loop and Qt's D-Bus delivery depend on it, so tests that use the bus call this first.
QCoreApplication& App()
{
    // Static because QCoreApplication keeps references to argc and argv for its whole life, not
    // copies.
    static int argc = 1;
    static char name[] = "platform_tests";
    static char* argv[] = {name, nullptr};
    if (auto* existing = QCoreApplication::instance())
        return *existing;
    // Held by a plain pointer and not deleted, so no destructor runs during static destruction at
    // exit.
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    return *app;
}

// Sets or unsets environment variables for one test, and puts them back.
class ScopedEnv
{
public:
    // The old value is copied into a string before the change, since the pointer from getenv may
    // not survive setenv. The name is kept as a bare pointer, so it must outlive this object;
    // string literals do. A nullopt value unsets the variable, while an empty string leaves it set
    // but empty.
    void Set(const char* name, const std::optional<std::string>& value)
    {
        const char* old = std::getenv(name);
        mSaved.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        // Goes backwards so that a name set twice ends at its first value: starting from "a", Set
        // "b" then Set "c" saves "a", "b"; restoring "b" and then "a" leaves "a".
        for (auto it = mSaved.rbegin(); it != mSaved.rend(); ++it) {
            if (it->second)
                setenv(it->first, it->second->c_str(), 1);
            else
                unsetenv(it->first);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> mSaved;
};

// Runs the event loop until pred holds or 5 s pass (the bus is a real process).
bool SpinUntil(const std::function<bool()>& pred)
{
    QElapsedTimer t;
    t.start();
    // The predicate is asked before any event is processed and again after each slice of at most
    // 20 ms, so it has to be cheap and free of side effects.
    while (!pred() && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Asked once more, because the last slice before the deadline may have fulfilled it.
    return pred();
}

TEST(DesktopNotifier, WithoutASessionBusNothingIsTried)
{
    App();
    test::TempDir dir;
    const std::string missing = dir.Path() + "/no-such-bus";
    struct Case
    {
        const char* what;
        std::optional<std::string> address;
        std::optional<std::string> runtimeDir;
    };
    const Case cases[] = {
        {"nothing in the environment", std::nullopt, std::nullopt},
        {"a runtime folder without a bus", std::nullopt, dir.Path()},
        {"a socket that is not there", "unix:path=" + missing, std::nullopt},
        {"only a network transport", "tcp:host=192.0.2.1,port=4", std::nullopt},
        {"an empty address", "", dir.Path()},
    };
    // Each case gets its own environment and notifier. The environment is declared first and so
    // destroyed last, which keeps the variables in place for the notifier's whole life.
    for (const Case& c : cases) {
        ScopedEnv env;
        env.Set("DBUS_SESSION_BUS_ADDRESS", c.address);
        env.Set("XDG_RUNTIME_DIR", c.runtimeDir);
        CDesktopNotifier notifier;
        EXPECT_TRUE(notifier.BusAddress().isEmpty()) << c.what;
        notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("Paper jam"));
        // A second call checks that the first one did not leave a connection or a count behind.
        notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("Door open"));
        EXPECT_FALSE(notifier.Connected()) << c.what;
        EXPECT_EQ(notifier.Sent(), 0) << c.what;
    }
}

TEST(DesktopNotifier, OnlyALocalSocketThatIsThereIsUsed)
{
    test::TempDir dir;
    const std::string path = dir.Path() + "/bus socket";
    // The temporary stream closes at the end of the statement, so the file exists before the first
    // lookup. It is an ordinary empty file, which is enough for these cases.
    std::ofstream(path) << "";
    const QString there = QString::fromStdString(path);
    // The space in the name must be escaped in a D-Bus address, giving "bus%20socket"; slashes are
    // exempt and stay as they are. The expected results keep this escaped form.
    const QString escaped = QString::fromUtf8(QFile::encodeName(there).toPercentEncoding("/"));
    struct Case
    {
        QString list;
        QString used;
    };
    // A list is separated by semicolons, and an unusable entry is passed over for a later one.
    // Options such as guid are kept. An abstract socket has no file, so it is expected back
    // unchecked, while a missing path, an empty path or a tmpdir entry yields an empty string.
    const Case cases[] = {
        {QStringLiteral("unix:path=") + escaped, QStringLiteral("unix:path=") + escaped},
        {QStringLiteral("unix:path=") + escaped + QStringLiteral(",guid=1234"),
         QStringLiteral("unix:path=") + escaped + QStringLiteral(",guid=1234")},
        {QStringLiteral("tcp:host=127.0.0.1,port=5;unix:path=") + escaped,
         QStringLiteral("unix:path=") + escaped},
        {QStringLiteral("unix:abstract=/tmp/dbus-x,guid=1"),
         QStringLiteral("unix:abstract=/tmp/dbus-x,guid=1")},
        {QStringLiteral("unix:path=/no/such/socket"), QString()},
        {QStringLiteral("unix:tmpdir=/tmp"), QString()},
        {QStringLiteral("unix:path="), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CDesktopNotifier::LocalAddress(c.list), c.used) << c.list.toStdString();
}

// What a desktop's notification server offers, as far as the console uses it.
class FakeNotifications : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Call
    {
        // Notify fills this struct by position, in this field order, which differs from the order
        // of its own parameters. Swapping two of these strings would still compile.
        QString app, icon, summary, body;
        uint replaces = 0;
        QVariantMap hints;
        int timeout = 0;
    };
    std::vector<Call> calls;

public slots:
    // The parameter types form the D-Bus signature that callers must match, and the returned
    // number travels back as the reply.
    uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary,
                const QString& body, const QStringList& actions, const QVariantMap& hints, int timeout)
    {
        (void)actions;
        calls.push_back({app, icon, summary, body, replaces, hints, timeout});
        // Counted after the push, so the first id is 41 and the second 42. No id is 0, the value
        // that stands for replacing nothing.
        return 40 + static_cast<uint>(calls.size());
    }
};

// Starts the daemon, reads its address, then puts the fake server on that bus from this same
// process. The fake's slot runs on the test's thread, so calls reach it only while the event loop
// is being run.
class PrivateBus : public ::testing::Test
{
protected:
    void SetUp() override
    {
        App();
        const QString daemon = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
        if (daemon.isEmpty())
            GTEST_SKIP() << "dbus-daemon is not installed (scripts/deps installs it)";
        const QString config = QString::fromStdString(dir.Path() + "/bus.conf");
        std::ofstream(config.toStdString())
            << "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
               " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
               "<busconfig><type>session</type><listen>unix:path="
            << dir.Path() << "/bus</listen><auth>EXTERNAL</auth>"
            << "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
               "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n";
        bus.setProgram(daemon);
        // Without forking, the daemon stays the direct child of the QProcess, so terminating and
        // waiting act on the daemon itself. Its address is printed on standard output.
        bus.setArguments({QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                          QStringLiteral("--print-address=1")});
        bus.start();
        ASSERT_TRUE(bus.waitForStarted(5000));
        // The printed address is also the sign that the daemon is listening; connecting earlier
        // could fail.
        ASSERT_TRUE(bus.waitForReadyRead(5000)) << bus.readAllStandardError().toStdString();
        address = QString::fromUtf8(bus.readLine()).trimmed();
        ASSERT_FALSE(address.isEmpty());

        // The connection is registered under this name and outlives the local handle, until
        // disconnectFromBus is called with the same name.
        QDBusConnection server = QDBusConnection::connectToBus(address, QStringLiteral("fake-notifications"));
        ASSERT_TRUE(server.isConnected());
        ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.Notifications")));
        ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &fake,
                                          QDBusConnection::ExportAllSlots));
    }
    void TearDown() override
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
        // TearDown also runs after a skip or a failed assertion in SetUp, and after a test that
        // stopped the bus itself, so there may be no process to end.
        if (bus.state() != QProcess::NotRunning) {
            bus.terminate();
            bus.waitForFinished(5000);
        }
    }

    // Declared before the process and so destroyed after it: the folder holds the daemon's
    // configuration and socket.
    test::TempDir dir;
    QProcess bus;
    QString address;
    FakeNotifications fake;
};

TEST_F(PrivateBus, TheNotificationReachesTheServerAndReplacesTheLastOne)
{
    CDesktopNotifier notifier(address);
    ASSERT_FALSE(notifier.BusAddress().isEmpty());
    notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("Paper missing: <A4> & more"));
    EXPECT_TRUE(notifier.Connected());
    EXPECT_EQ(notifier.Sent(), 1);
    // Holds because the event loop has not run since the call; a Notify that waited in a loop of
    // its own would have filled the list.
    EXPECT_TRUE(fake.calls.empty()) << "Notify does not wait for the server";

    // Both the call and its reply need the event loop, so once the answer is counted the fake has
    // recorded the call too.
    ASSERT_TRUE(SpinUntil([&] { return notifier.Answered() == 1; }));
    EXPECT_EQ(notifier.LastId(), 41u);
    ASSERT_EQ(fake.calls.size(), 1u);
    const FakeNotifications::Call& c = fake.calls[0];
    EXPECT_EQ(c.app, QStringLiteral("Kestrel Viewer v1.0"));
    EXPECT_EQ(c.summary, QStringLiteral("Kestrel Viewer v1.0"));
    EXPECT_EQ(c.body, QStringLiteral("Paper missing: &lt;A4&gt; &amp; more")) << "the text stays text";
    EXPECT_EQ(c.icon, QStringLiteral("kestrel-viewer"));
    EXPECT_EQ(c.replaces, 0u);
    // In the notification protocol, -1 leaves the display time to the server.
    EXPECT_EQ(c.timeout, -1);
    EXPECT_EQ(c.hints.value(QStringLiteral("category")).toString(), QStringLiteral("device.error"));

    notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("Door open"));
    // Waits only for the call to arrive, not for its reply, as the checks below look at nothing
    // else.
    ASSERT_TRUE(SpinUntil([&] { return fake.calls.size() == 2; }));
    EXPECT_EQ(fake.calls[1].replaces, 41u);
    EXPECT_EQ(fake.calls[1].body, QStringLiteral("Door open"));

    // The bus goes away: the next notification goes nowhere, and nothing waits.
    bus.terminate();
    // The daemon must be gone before the next Notify, or the message could still be delivered.
    ASSERT_TRUE(bus.waitForFinished(5000));
    notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("No toner"));
    EXPECT_EQ(fake.calls.size(), 2u);
}

TEST_F(PrivateBus, NoNotificationServerOnTheBus)
{
    // Dropping the connection releases the service name while the daemon keeps running, so the
    // notifier can connect but its call has no receiver.
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-notifications"));
    CDesktopNotifier notifier(address);
    notifier.Notify(QStringLiteral("Kestrel Viewer v1.0"), QStringLiteral("Paper jam"));
    // Sent counts calls handed to the bus, whether or not they succeed.
    EXPECT_EQ(notifier.Sent(), 1);
    // The bus answers with an error; the notifier keeps no id.
    ASSERT_TRUE(SpinUntil([&] { return notifier.Answered() == 1; }));
    // An error reply counts as answered, yet the id stays 0, the same value a first notification
    // sends as the one it replaces.
    EXPECT_EQ(notifier.LastId(), 0u);
}

} // namespace
} // namespace kestrel

#include "desktop_notifier_test.moc"
