// The fetch and send transfers: round trips through a loopback peer, their
// time limits on a hand-driven clock (wrap-around, no limit), what they show
// the user, abandoning the queue, and the registries that poll them.
#include "base/DialogIds.h"
#include "base/MessageCatalog.h"
#include "link/Transfers.h"
#include "link_test_peer.h"
#include "support/QueuedPrompts.h"

#include <gtest/gtest.h>
#include <memory>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;
using linktest::ReplyHeaderBytes;
using linktest::StepUntil;

// What the transfers asked of the user: the errors shown.
std::vector<std::string> Errors(const QueuedPrompts& prompts)
{
    std::vector<std::string> out;
    // Other kinds of prompt are skipped and the order shown is kept, so a test can check both the
    // number of errors and their texts.
    for (const auto& s : prompts.shown())
        if (s.kind == QueuedPrompts::Kind::Error)
            out.push_back(s.text);
    return out;
}

// Fixture with one link on a hand-driven clock, recorded prompts and the message catalog. Members
// are built in declaration order, so clock and log must stay declared ahead of link, whose
// constructor takes both.
class LinkTransfer : public ::testing::Test
{
protected:
    LinkTransfer() : log(clock, ""), link(clock, log)
    {
        link.SetPrompts(&ui);
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        link.SetCatalog(&catalog);
    }
    // One tick as the frame step and the link step see it.
    void Tick()
    {
        // The poll comes before the step. A transfer that completes inside StepLink is therefore
        // still busy when TickUntil checks its predicate, and the tests can look at it before the
        // next poll tidies up. Swapping the two lines would break the checks on that in-between
        // state.
        link.PollTransfers();
        link.StepLink();
    }
    template <typename Pred> bool TickUntil(Pred pred, int wallMs = 10000)
    {
        // This limit runs on real time because the test clock moves only when a test sets it.
        // However long the ticking takes, a transfer's own time limit cannot expire meanwhile.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (!pred()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            Tick();
        }
        return true;
    }

    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    QueuedPrompts ui;
    CMessageCatalog catalog;
};

TEST_F(LinkTransfer, FetchReadsFileAndClearsBusyOnNextPoll)
{
    LoopbackPeer peer;
    // The reply header announces 5000 bytes, yet 13 zero bytes follow them. The fetch is expected
    // to deliver all 5013.
    const std::string body = linktest::Pattern(5000) + std::string(13, '\0');
    peer.Then([&](int fd, LoopbackPeer& p) {
        // The request is recorded before the reply goes out, so Recorded()[0] is sure to exist
        // once the fetch is done.
        p.Record(linktest::ReadExact(fd, 80));
        linktest::SendAll(fd, ReplyHeaderBytes(0, 5000) + body);
        // Holding the connection open proves that the fetch ends on its own count of bytes and not
        // because the peer closed.
        p.WaitClientClose(fd);
    });
    ASSERT_TRUE(peer.Connect(link));
    CFetchTransfer f(link, 10240);
    EXPECT_EQ(link.RegisteredFetchCount(), 1u);
    f.Fetch(10000, "/orvellia/config/cfg");
    EXPECT_TRUE(f.Busy());
    ASSERT_TRUE(TickUntil([&] { return f.Done(); }));
    EXPECT_EQ(f.Result(), khbReadSessionAllOK);
    EXPECT_EQ(f.ReceivedCount(), body.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.Buffer()), body.size()), body);
    // Done comes from the link step, but Busy falls only when the owner is polled, hence one more
    // poll here.
    link.PollTransfers();
    EXPECT_FALSE(f.Busy());
    // Recorded() returns a temporary copy that lives until the end of this statement, just long
    // enough for Decode to read from it.
    auto h = proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(peer.Recorded()[0].data()));
    EXPECT_EQ(h.length, 10240u) << "offers its capacity";
    EXPECT_EQ(h.path, "/orvellia/config/cfg");
    EXPECT_TRUE(ui.waitWindowTemplates().empty()) << "a fetch shows nothing of its own";
}

TEST_F(LinkTransfer, FailedFetchesEndWithTheirResult)
{
    LoopbackPeer peer;
    peer.Then([](int fd, LoopbackPeer&) {
        linktest::ReadExact(fd, 80);
        // A nonzero status with no body is the refusal; the handler then returns and the peer
        // closes the connection.
        linktest::SendAll(fd, ReplyHeaderBytes(7, 0));
    });
    ASSERT_TRUE(peer.Connect(link));
    CFetchTransfer refused(link, 1024);
    refused.Fetch(10000, "/../x");
    ASSERT_TRUE(TickUntil([&] { return refused.Done(); }));
    EXPECT_EQ(refused.Result(), khbReadSessionRefused);
    EXPECT_EQ(refused.ReceivedCount(), 0u);
    link.PollTransfers();
    EXPECT_FALSE(refused.Busy()) << "a failed fetch is not left in flight";

    // Only the pump is disconnected here. The fetch below is still accepted by the link and fails
    // when it tries to open its own connection.
    link.Pump().DisconnectServer();
    link.Pump().SetPorts(1, 1); // nothing listens on port 1
    CFetchTransfer unreachable(link, 1024);
    // With a limit of 0 the result cannot be a time-out, only the failed connection.
    unreachable.Fetch(0, "cfg");
    ASSERT_TRUE(TickUntil([&] { return unreachable.Done(); }));
    EXPECT_EQ(unreachable.Result(), khbReadSessionConnectFailed);
}

TEST_F(LinkTransfer, NotConnectedOrBusyFetchDoesNothing)
{
    CFetchTransfer f(link, 64);
    f.Fetch(1000, "x");
    EXPECT_FALSE(f.Busy());
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    link.SetConnected(true);
    f.Fetch(1000, "x");
    // The second call must neither queue another request nor disturb the first, so the ring still
    // holds one entry.
    f.Fetch(1000, "y");
    EXPECT_EQ(link.Queue().RequestRing().Size(), 1) << "a busy transfer ignores a second fetch";
}

// Time limits, on the millisecond tick count: more than the limit has to
// pass, a count that goes backwards has expired, and 0 means no limit. The
// link is not stepped, so the session stays in flight.
TEST_F(LinkTransfer, FetchTimeLimits)
{
    struct Case
    {
        const char* name;
        std::uint32_t start;
        std::uint32_t limit;
        std::uint32_t advance; // then set the tick count to start + advance (wrapping)
        bool timedOut;
    };
    // In the wrapped case 0xFFFFFF00 + 0x200 gives 0x100. Only 512 ms have passed, well under the
    // limit of 10000, but the count is now below its start and so the fetch expires.
    const Case cases[] = {
        {"at the limit", 1000, 10000, 10000, false},
        {"past the limit", 1000, 10000, 10001, true},
        {"count wrapped round", 0xFFFFFF00u, 10000, 0x200, true},
        {"no limit", 1000, 0, 0x7FFFFFFFu, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        link.SetConnected(true);
        // A case that does not time out leaves the count at 2, so it is reset before the next one
        // raises it again.
        link.ClearBusy();
        clock.SetTickCount(c.start);
        CFetchTransfer other(link, 64);
        CFetchTransfer f(link, 64);
        // This request has no limit of its own. It is there to show that one transfer's time-out
        // empties the ring of other owners' requests too.
        other.Fetch(0, "other");
        f.Fetch(c.limit, "x");
        // Raised twice so that a time-out which merely lowered the count by one would leave 1 and
        // fail the check for 0.
        link.RaiseBusy();
        link.RaiseBusy();
        clock.SetTickCount(c.start + c.advance);
        link.PollTransfers();
        EXPECT_EQ(f.Done(), c.timedOut);
        EXPECT_EQ(f.Busy(), !c.timedOut);
        if (c.timedOut) {
            EXPECT_EQ(f.Result(), khbReadSessionTimeOut);
            EXPECT_EQ(link.BusyCount(), 0) << "a time-out brings the busy count to 0";
            EXPECT_TRUE(link.Queue().RequestRing().Empty()) << "the whole queue is abandoned";
        } else {
            EXPECT_EQ(link.BusyCount(), 2);
            EXPECT_EQ(link.Queue().RequestRing().Size(), 2);
        }
        // Ends the requests still queued while their owners are alive; both transfers are
        // destroyed at the end of this pass.
        link.Queue().Session_Delete_All();
    }
}

TEST_F(LinkTransfer, DeletingInFlightTransferEmptiesWholeQueue)
{
    link.SetConnected(true);
    CFetchTransfer keep(link, 64);
    keep.Fetch(0, "keep");
    // Held by pointer so that it can be destroyed in the middle of the test, while its request and
    // the one from keep are both queued.
    auto doomed = std::make_unique<CSendTransfer>(link);
    doomed->Send(true, "PAUSE", 0, "/inq/control/00000001.prt");
    link.RaiseBusy();
    EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 1);
    EXPECT_EQ(ui.waitCursorDepth(), 1);
    EXPECT_EQ(link.Queue().RequestRing().Size(), 2);
    doomed.reset();
    EXPECT_TRUE(link.Queue().RequestRing().Empty());
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 0);
    EXPECT_EQ(ui.waitCursorDepth(), 0);
    EXPECT_EQ(link.RegisteredSendCount(), 0u);
    // The other owner's request ends as abandoned, so an owner without a
    // time limit gives its busy count back instead of waiting for ever.
    EXPECT_TRUE(keep.Done());
    EXPECT_EQ(keep.Result(), khbReadSessionAbandoned);
    // Abandoning sets only the result. The owner's next poll is what clears Busy.
    keep.Poll();
    EXPECT_FALSE(keep.Busy());

    // Deleting a completed transfer leaves the queue alone.
    CFetchTransfer next(link, 64);
    next.Fetch(0, "next");
    {
        // Built and destroyed without a fetch, so it has no request in flight and the one from
        // next must survive.
        CFetchTransfer finished(link, 64);
    }
    EXPECT_EQ(link.Queue().RequestRing().Size(), 1);
}

TEST_F(LinkTransfer, SendStoresTextWithItsZeroByte)
{
    LoopbackPeer peer;
    // One handler for each case below. Each reads until the client closes, so it records the
    // header and the stored bytes as one string.
    for (int i = 0; i < 2; ++i)
        peer.Then([](int fd, LoopbackPeer& p) { p.Record(linktest::ReadToEnd(fd, 3000)); });
    ASSERT_TRUE(peer.Connect(link));
    struct Case
    {
        std::string text;
        std::string stored;
    };
    // The stored text ends at its first zero byte, which is included: the 10 bytes of the second
    // case become 6, for a total of 86 with the 80-byte header. An empty text still stores one
    // byte, 81 in total. The explicit lengths keep the embedded zeros in the test strings.
    const Case cases[] = {{"", std::string(1, '\0')},
                          {std::string("PAUSE\0junk", 10), std::string("PAUSE\0", 6)}};
    for (const Case& c : cases) {
        CSendTransfer s(link);
        s.Send(true, c.text, 0, "/inq/control/00000007.prt");
        EXPECT_EQ(ui.waitWindowTemplates().back(), kIdWaitSendingDialog);
        EXPECT_EQ(ui.waitCursorDepth(), 1);
        EXPECT_EQ(s.TotalLength(), 80 + c.stored.size());
        ASSERT_TRUE(TickUntil([&] { return s.Done(); }));
        EXPECT_EQ(s.Result(), khbReadSessionAllOK);
        EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 1) << "the window stays until the next poll";
        link.PollTransfers();
        EXPECT_FALSE(s.Busy());
        EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 0);
        EXPECT_EQ(ui.waitCursorDepth(), 0);
    }
    // The send is done on the client's side before the peer's thread has necessarily recorded it,
    // so wait for both records before indexing them.
    ASSERT_TRUE(TickUntil([&] { return peer.Recorded().size() == 2; }));
    for (std::size_t i = 0; i < 2; ++i) {
        const std::string got = peer.Recorded()[i];
        ASSERT_EQ(got.size(), 80 + cases[i].stored.size());
        auto h = proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(got.data()));
        EXPECT_EQ(h.operation, proto::kOpStoreFile);
        EXPECT_EQ(h.length, cases[i].stored.size());
        EXPECT_EQ(got.substr(80), cases[i].stored);
    }
    EXPECT_TRUE(Errors(ui).empty());
}

TEST_F(LinkTransfer, SendTimeOutShowsCatalogErrorOnce)
{
    link.SetConnected(true); // nothing is stepped: the send stays in flight
    CSendTransfer s(link);
    s.Send(false, "SHOW", 5000, "/inq/control/00000009.prt");
    EXPECT_EQ(ui.waitCursorDepth(), 0) << "no owner asked for the wait cursor";
    // One past the limit, since exactly 5000 would not yet expire.
    clock.Advance(5001);
    link.PollTransfers();
    EXPECT_TRUE(s.Done());
    // Unlike a normal completion, a time-out is found by the poll itself, so the same poll also
    // clears Busy and closes the window.
    EXPECT_FALSE(s.Busy());
    EXPECT_EQ(s.Result(), khbReadSessionTimeOut);
    EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 0);
    ASSERT_EQ(Errors(ui).size(), 1u);
    EXPECT_EQ(Errors(ui)[0], CatalogText(catalog, kSecErrorMessages, 3));
    // Without this, a missing catalog entry could let the comparison above pass on two empty
    // texts.
    EXPECT_FALSE(Errors(ui)[0].empty());
    link.PollTransfers();
    EXPECT_EQ(Errors(ui).size(), 1u);
}

TEST_F(LinkTransfer, FullQueueEndsTransferAtOnce)
{
    link.SetConnected(true);
    std::vector<std::unique_ptr<CFetchTransfer>> fill;
    // These 31 requests fill the queue, so the send below is the one that finds no room.
    for (int i = 0; i < 31; ++i) {
        fill.push_back(std::make_unique<CFetchTransfer>(link, 16));
        fill.back()->Fetch(0, "f");
    }
    CSendTransfer s(link);
    s.Send(true, "X", 0, "p");
    // Done is set inside Send, without a tick, but the window and the cursor are given back only
    // by the poll that follows.
    EXPECT_TRUE(s.Done());
    EXPECT_EQ(s.Result(), khbReadSessionQueueFull);
    link.PollTransfers();
    EXPECT_FALSE(s.Busy());
    EXPECT_EQ(static_cast<int>(ui.openWaitWindows()), 0);
    EXPECT_EQ(ui.waitCursorDepth(), 0);
    link.Queue().Session_Delete_All();
}

// Past 256 live transfers the registry keeps polling: the overflow is walked
// after the slots, and leaving works from either place.
TEST_F(LinkTransfer, RegistryOverflowStillPolled)
{
    link.SetConnected(true);
    std::vector<std::unique_ptr<CFetchTransfer>> many;
    for (int i = 0; i < 300; ++i)
        many.push_back(std::make_unique<CFetchTransfer>(link, 16));
    std::vector<std::unique_ptr<CSendTransfer>> sends;
    for (int i = 0; i < 260; ++i)
        sends.push_back(std::make_unique<CSendTransfer>(link));
    EXPECT_EQ(link.RegisteredFetchCount(), 300u);
    // Fetches and sends each have 256 slots of their own, while this count adds both overflows:
    // 300 - 256 = 44 and 260 - 256 = 4.
    EXPECT_EQ(link.OverflowCount(), 44u + 4u);

    // The newest transfers were registered after the slots ran out, so both of these sit in the
    // overflow.
    CFetchTransfer& last = *many.back();
    CSendTransfer& lastSend = *sends.back();
    last.Fetch(1000, "x");
    lastSend.Send(false, "y", 1000, "z");
    clock.Advance(1001);
    link.PollTransfers();
    // Whichever is polled first times out and abandons the other's request.
    EXPECT_TRUE(last.Done());
    EXPECT_FALSE(last.Busy());
    EXPECT_TRUE(last.Result() == khbReadSessionTimeOut || last.Result() == khbReadSessionAbandoned);
    EXPECT_TRUE(lastSend.Done());

    // A freed slot is taken by the next new transfer; overflow entries leave cleanly.
    many.erase(many.begin());
    // This destroys the transfer that last refers to, so last must not be used from here on.
    many.pop_back();
    EXPECT_EQ(link.RegisteredFetchCount(), 298u);
    many.push_back(std::make_unique<CFetchTransfer>(link, 16));
    EXPECT_EQ(link.RegisteredFetchCount(), 299u);
    // The erased first fetch freed a slot and the popped one left the overflow, 44 - 1 = 43. The
    // new fetch took the free slot, so the overflow did not grow again.
    EXPECT_EQ(link.OverflowCount(), 43u + 4u);
    link.UnregisterFetch(nullptr);
    // Serves only as an address that was never registered. Neither it nor null may change the
    // count.
    CFetchTransfer* absent = reinterpret_cast<CFetchTransfer*>(&ui);
    link.UnregisterFetch(absent);
    EXPECT_EQ(link.RegisteredFetchCount(), 299u);
    many.clear();
    sends.clear();
    EXPECT_EQ(link.RegisteredFetchCount(), 0u);
    EXPECT_EQ(link.RegisteredSendCount(), 0u);
}

TEST(LinkContextFlags, BusyCountAndLinkFree)
{
    ManualClock clock;
    DiagnosticLog log(clock, "");
    CLinkContext link(clock, log);
    EXPECT_FALSE(link.IsBusy());
    // The return value tells whether the link was already busy: false on the step from 0 to 1,
    // true from 1 to 2. LowerBusy returns the new count instead.
    EXPECT_FALSE(link.RaiseBusy()) << "now 1";
    EXPECT_TRUE(link.RaiseBusy()) << "now 2";
    EXPECT_EQ(link.LowerBusy(), 1);
    EXPECT_EQ(link.LowerBusy(), 0);
    EXPECT_EQ(link.LowerBusy(), 0) << "never below 0";
    link.RaiseBusy();
    link.RaiseBusy();
    // Drops the count from 2 to 0 in one call, however many owners raised it.
    link.ClearBusy();
    EXPECT_EQ(link.BusyCount(), 0);
    EXPECT_TRUE(link.LinkFree()) << "no poll is outstanding";
}

} // namespace
} // namespace kestrel
