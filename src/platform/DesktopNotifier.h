// Desktop notifications through org.freedesktop.Notifications on the user's
// session bus, for the copier's error states (beside the error beep, since
// operators rarely watch the window). Where no session bus is found nothing
// is sent, and nothing ever waits for an answer: the call goes out and its
// reply is read when it comes.
#pragma once

#include <QString>
#include <memory>

class QObject;

namespace kestrel {

class CDesktopNotifier
{
public:
    // The session bus the environment names: DBUS_SESSION_BUS_ADDRESS, or
    // else the user bus socket $XDG_RUNTIME_DIR/bus when it exists.
    CDesktopNotifier();
    // The bus at address (a D-Bus address); empty: no bus.
    explicit CDesktopNotifier(const QString& address);
    ~CDesktopNotifier();
    CDesktopNotifier(const CDesktopNotifier&) = delete;
    CDesktopNotifier& operator=(const CDesktopNotifier&) = delete;

    // Shows title and text (plain text) as a notification of this program.
    // The first call connects to the bus; with no bus, or a bus that could
    // not be reached, nothing happens, now or later. A notification replaces
    // the one this program showed before, so errors do not pile up.
    void Notify(const QString& title, const QString& text);

    // The unix-socket part of the address that will be used; empty when no
    // bus is usable (no address, or only transports other than a local
    // socket, or a socket path that does not exist).
    [[nodiscard]] const QString& BusAddress() const { return mAddress; }
    [[nodiscard]] bool Connected() const { return mState == State::Connected; }
    // Notifications sent, replies come back (an error counts), and the
    // server's id of the last one shown (0: none yet).
    [[nodiscard]] int Sent() const { return mSent; }
    [[nodiscard]] int Answered() const { return mAnswered; }
    [[nodiscard]] unsigned LastId() const { return mLastId; }

    // The usable part of a D-Bus address list: the first unix: entry whose
    // path exists (or that names an abstract socket); empty when none.
    [[nodiscard]] static QString LocalAddress(const QString& addressList);

private:
    enum class State
    {
        NotTried,
        Connected,
        Unavailable
    };

    bool Connect();

    QString mAddress;
    QString mConnectionName;
    State mState = State::NotTried;
    int mSent = 0;
    int mAnswered = 0;
    unsigned mLastId = 0;
    std::unique_ptr<QObject> mContext; // owns the reply watchers
};

} // namespace kestrel
