// The console's two sockets to one server and the pump that moves their data:
// a stream (TCP) socket for request sessions and a datagram (UDP) socket for
// the copier status. Both are non-blocking; callers start an operation by
// handing over a buffer, a length variable and a completion flag, and the
// pump, called once per tick, performs at most one receive and one send per
// socket and sets the flag when the operation is done. Only connecting waits,
// and never longer than the connect time limit.
#pragma once

#include "base/Clock.h"

#include <cstdint>
#include <netinet/in.h>
#include <string>
#include <string_view>

namespace kestrel {

class CSocketPump
{
public:
    // The largest block the session layer hands to one stream send.
    static constexpr std::uint32_t kLargestStreamBlock = 65536;
    // Receive buffer size asked for on every session's stream socket.
    static constexpr int kStreamReceiveBufferSize = 65535;
    // A stream receive that brings nothing for more than this many seconds
    // (by the seconds clock) completes with length 0.
    static constexpr std::int64_t kStreamReceiveQuietSeconds = 7;
    // How long one connect may wait for the server to answer.
    static constexpr int kDefaultConnectTimeoutMs = 5000;
    // Texts are cut to this length.
    static constexpr std::size_t kMaxText = 255;

    // The three words a datagram operation is started with, in this order.
    struct DatagramDescriptor
    {
        bool* done = nullptr;
        unsigned char* buffer = nullptr; // receive: where it goes; send: the data
        std::uint32_t* length = nullptr;
    };

    explicit CSocketPump(const Clock& clock);
    ~CSocketPump(); // closes both sockets
    CSocketPump(const CSocketPump&) = delete;
    CSocketPump& operator=(const CSocketPump&) = delete;

    // No sockets, every operation idle, the largest stream block 65536.
    // Called once at start-up. The ports set by SetPorts are kept.
    void ResetLink();

    // Ports used by later connects (machine.ini may give StreamPort and
    // StatusPort); 1200 and 1199 by default.
    void SetPorts(std::uint16_t streamPort, std::uint16_t statusPort);
    [[nodiscard]] std::uint16_t StreamPort() const { return mStreamPort; }
    [[nodiscard]] std::uint16_t StatusPort() const { return mStatusPort; }
    // Bounds every connect; tests shorten it.
    void SetConnectTimeout(int ms) { mConnectTimeoutMs = ms; }

    // Resolves host (first IPv4 address) and opens both sockets to it.
    // Returns whether both are open. A failed lookup returns false with no
    // socket touched; a socket that opened stays open when the other failed.
    // A stream operation still pending is given up (StreamFaulted).
    [[nodiscard]] bool ConnectServer(std::string_view host);
    // True after a successful name lookup (the address later sessions use).
    [[nodiscard]] bool HasResolvedAddress() const { return mHaveAddress; }

    // Opens the stream connection of one session, reusing one that is open.
    // Sets done and returns true when a connection is there; on failure done
    // stays clear and no stream socket exists.
    bool OpenStream(bool& done);
    // Closes the stream connection, if any; sets done.
    void CloseStream(bool& done);
    [[nodiscard]] bool HasStreamSocket() const { return mStreamFd >= 0; }
    [[nodiscard]] bool HasDatagramSocket() const { return mDatagramFd >= 0; }

    // Starts a stream receive of at most length bytes into buffer; the pump
    // writes the received count into length. Marked pending only when a stream
    // socket exists, so a receive with no socket never completes.
    void StartStreamReceive(bool& done, unsigned char* buffer, std::uint32_t& length);
    // Starts a stream send of length bytes; it completes once every byte has
    // been accepted, over as many passes as that takes.
    void StartStreamSend(bool& done, const unsigned char* data, std::uint32_t& length);
    // Datagram receive: pending only when a datagram socket exists. The
    // received count is not written back; a datagram longer than the length
    // fails the receive, which then never completes.
    void StartDatagramReceive(const DatagramDescriptor& d);
    // Datagram send: always pending; retried until the socket takes it.
    void StartDatagramSend(const DatagramDescriptor& d);

    void CancelStreamTransfers();
    void CancelAllTransfers();

    // True when the stream connection failed hard (reset, broken pipe) since
    // the last stream operation was started: the pending operation was given
    // up and will never complete. The session layer ends its session on it.
    [[nodiscard]] bool StreamFaulted() const { return mStreamFault; }

    // One pass: writability test, datagram receive, datagram send, stream
    // receive, stream send.
    void PumpSockets();
    // True while any of the four operations is pending (a pass with none
    // does nothing).
    [[nodiscard]] bool AnyPending() const
    {
        return mStreamReceive.pending || mStreamSend.pending || mDatagramReceive.pending || mDatagramSend.pending;
    }

    // Shuts down and closes both sockets (datagram first).
    void DisconnectServer();

    // Server display name and server port name (printer port), cut to 255.
    void SetServerName(std::string_view text);
    [[nodiscard]] const std::string& ServerName() const { return mServerName; }
    void SetServerPort(std::string_view text);
    [[nodiscard]] const std::string& ServerPort() const { return mServerPortName; }
    // Counts the changes of the two names, so that what shows them is
    // rebuilt only after one.
    [[nodiscard]] std::uint64_t NamesRevision() const { return mNamesRevision; }

    // The host name recorded by the last successful ConnectServer, and the
    // LPT port number (0: none) the server identity text names.
    [[nodiscard]] const std::string& ServerHost() const { return mServerHost; }
    void SetLptPort(int port) { mLptPort = port; }
    // "\\host\ORVELLIAN", or empty while no host is known.
    [[nodiscard]] std::string ServerShareName() const;
    // " via LPTn:" and, with a display name, "   (name)"; empty while no host
    // or no port number is known.
    [[nodiscard]] std::string PortSuffix() const;

    [[nodiscard]] std::uint32_t LargestStreamBlock() const { return mLargestStreamBlock; }

private:
    struct ReceiveSlot
    {
        bool pending = false;
        unsigned char* buffer = nullptr;
        std::uint32_t* length = nullptr;
        bool* done = nullptr;
        std::int64_t startSeconds = 0; // stream only
    };
    struct SendSlot
    {
        bool pending = false;
        const unsigned char* data = nullptr;
        std::uint32_t* length = nullptr;
        bool* done = nullptr;
        std::uint32_t sent = 0; // stream only: bytes of the block already accepted
    };

    // The resolved server address with the given port.
    [[nodiscard]] sockaddr_in ServerAddress(std::uint16_t port) const;
    [[nodiscard]] int ConnectBounded(int fd, const sockaddr_in& to) const;
    static void CloseFd(int& fd, bool shutdownFirst);
    void PumpDatagramReceive();
    void PumpDatagramSend(bool writable);
    void PumpStreamReceive();
    void PumpStreamSend(bool writable);

    const Clock& mClock;
    bool mHaveAddress = false;
    in_addr mServerAddress{};
    std::uint16_t mStreamPort;
    std::uint16_t mStatusPort;
    int mConnectTimeoutMs = kDefaultConnectTimeoutMs;
    int mStreamFd = -1;   // -1: no stream socket
    int mDatagramFd = -1; // -1: no datagram socket
    sockaddr_in mStreamAddr{};
    sockaddr_in mDatagramAddr{};
    ReceiveSlot mStreamReceive;
    SendSlot mStreamSend;
    ReceiveSlot mDatagramReceive;
    SendSlot mDatagramSend;
    bool mStreamFault = false;
    std::uint32_t mLargestStreamBlock = kLargestStreamBlock;
    std::string mServerName;
    std::string mServerPortName;
    std::uint64_t mNamesRevision = 0;
    std::string mServerHost;
    int mLptPort = 0;
};

} // namespace kestrel
