// Desktop notifications over the session bus (see DesktopNotifier.h).
#include "platform/DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace kestrel {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
// The installed icon's name.
const QString kIconName = QStringLiteral("kestrel-viewer");
// How long the bus may take to answer a call; the program never waits for it.
constexpr int kReplyTimeoutMs = 10000;

// A D-Bus address value with its %xx escapes undone.
QString Unescape(const QString& value)
{
    return QString::fromUtf8(QByteArray::fromPercentEncoding(value.toUtf8()));
}

// The body may be read as markup by the server: the text stays text.
QString PlainBody(const QString& text)
{
    QString out = text;
    out.replace(QLatin1Char('&'), QStringLiteral("&amp;"));
    out.replace(QLatin1Char('<'), QStringLiteral("&lt;"));
    out.replace(QLatin1Char('>'), QStringLiteral("&gt;"));
    return out;
}

} // namespace

QString CDesktopNotifier::LocalAddress(const QString& addressList)
{
    // Only a local socket: connecting to one that is there is immediate,
    // where a network transport could keep the console waiting.
    for (const QString& entry : addressList.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        if (!entry.startsWith(QStringLiteral("unix:")))
            continue;
        for (const QString& pair : entry.mid(5).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
            const qsizetype eq = pair.indexOf(QLatin1Char('='));
            if (eq <= 0)
                continue;
            const QString key = pair.left(eq);
            const QString value = Unescape(pair.mid(eq + 1));
            if (key == QStringLiteral("abstract") && !value.isEmpty())
                return entry;
            if (key == QStringLiteral("path") && QFileInfo::exists(value))
                return entry;
        }
    }
    return {};
}

CDesktopNotifier::CDesktopNotifier() : mContext(std::make_unique<QObject>())
{
    QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (!runtime.isEmpty())
            address = QStringLiteral("unix:path=") + runtime + QStringLiteral("/bus");
    }
    mAddress = LocalAddress(address);
}

CDesktopNotifier::CDesktopNotifier(const QString& address)
    : mAddress(LocalAddress(address)), mContext(std::make_unique<QObject>())
{
}

CDesktopNotifier::~CDesktopNotifier()
{
    mContext.reset(); // no reply is handled after this
    if (!mConnectionName.isEmpty())
        QDBusConnection::disconnectFromBus(mConnectionName);
}

bool CDesktopNotifier::Connect()
{
    mState = State::Unavailable;
    if (mAddress.isEmpty())
        return false;
    // One private connection per notifier, named after the object.
    mConnectionName = QStringLiteral("kestrel-notifications-%1").arg(reinterpret_cast<quintptr>(this), 0, 16);
    QDBusConnection bus = QDBusConnection::connectToBus(mAddress, mConnectionName);
    if (!bus.isConnected()) {
        QDBusConnection::disconnectFromBus(mConnectionName);
        mConnectionName.clear();
        return false;
    }
    mState = State::Connected;
    return true;
}

void CDesktopNotifier::Notify(const QString& title, const QString& text)
{
    if (mState == State::NotTried)
        Connect();
    if (mState != State::Connected)
        return;
    QDBusConnection bus(mConnectionName);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("category"), QStringLiteral("device.error"));
    hints.insert(QStringLiteral("urgency"), QVariant::fromValue<uchar>(1));
    call << title << static_cast<uint>(mLastId) << kIconName << title << PlainBody(text) << QStringList()
         << hints << static_cast<int>(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kReplyTimeoutMs), mContext.get());
    ++mSent;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, mContext.get(),
                     [this](QDBusPendingCallWatcher* w) {
                         const QDBusPendingReply<uint> reply = *w;
                         ++mAnswered;
                         // The id lets the next notification replace this one.
                         if (reply.isValid())
                             mLastId = reply.value();
                         w->deleteLater();
                     });
}

} // namespace kestrel
