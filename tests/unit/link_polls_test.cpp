// The copier status poll and the job list poll against a loopback peer:
// a reply parsed and the job list fetched when its generation changes, an
// unreadable reply, the ten-step time-out with its abandoned session and
// the fourth time-out that declares the server silent, the busy count
// holding new exchanges back, and a length word above 512.
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link/Polls.h"
#include "link_test_peer.h"
#include "support/QueuedPrompts.h"

#include <gtest/gtest.h>

namespace kestrel {
namespace {

using linktest::LoopbackPeer;
using linktest::ReplyHeaderBytes;
using linktest::StepUntil;

// A status record that takes whatever it is given.
class RecordingStatus final : public IStatusRecord
{
public:
    bool Parse(const unsigned char* data, std::uint32_t length) override
    {
        parsed.emplace_back(reinterpret_cast<const char*>(data), length);
        return parses;
    }
    [[nodiscard]] std::uint32_t JobListGeneration() const override { return generation; }
    [[nodiscard]] std::int32_t FetchedJobListGeneration() const override { return fetched; }
    void SetFetchedJobListGeneration(std::int32_t g) override { fetched = g; }

    bool parses = true;
    // The list last fetched is the current one unless a test says otherwise.
    std::uint32_t generation = 7;
    std::int32_t fetched = 7;
    std::vector<std::string> parsed;
};

class JobListSink final : public IJobListSink
{
public:
    void JobListArrived(const unsigned char* data, std::uint32_t length, int page) override
    {
        lists.emplace_back(reinterpret_cast<const char*>(data), length);
        pages.push_back(page);
    }
    std::vector<std::string> lists;
    std::vector<int> pages;
};

// A status reply: the 12-byte frame, then text; the length word says
// `stated` (the frame's own length when 0).
std::string StatusReply(const std::string& text, std::uint32_t stated = 0)
{
    std::string reply(proto::kStatusReplyFrameSize, '\0');
    const auto total = static_cast<std::uint32_t>(reply.size() + text.size());
    proto::EncodeStatusReplyFrame(reinterpret_cast<unsigned char*>(reply.data()), stated ? stated : total);
    return reply + text;
}

class LinkPolls : public ::testing::Test
{
protected:
    LinkPolls() : log(clock, ""), link(clock, log)
    {
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        link.SetCatalog(&catalog);
        link.SetPrompts(&prompts);
        link.StatusPoll().SetRecord(&record);
        link.JobListPoll().SetRecord(&record);
        link.JobListPoll().SetSink(&sink);
    }
    // One once-a-second step as the tick runs it.
    void Second(int page = 0)
    {
        link.StatusPoll().FetchCopierStatus(page);
        link.JobListPoll().FetchJobList(page);
    }
    // Steps the link until the outstanding exchange's reply is in (or a while passes).
    void StepUntilAnswered(int answered)
    {
        ASSERT_TRUE(StepUntil(link, [&] { return peer.DatagramsAnswered() >= answered; }));
        linktest::StepFor(link, 20);
    }
    std::string Text(const CatalogEntry& e) const { return CatalogText(catalog, e.section, e.entry); }

    ManualClock clock;
    DiagnosticLog log;
    CLinkContext link;
    CMessageCatalog catalog;
    QueuedPrompts prompts;
    RecordingStatus record;
    JobListSink sink;
    LoopbackPeer peer;
};

TEST_F(LinkPolls, ReplyIsParsedAndAChangedJobListIsFetched)
{
    peer.OnDatagram([](const std::string& request) {
        EXPECT_TRUE(
            proto::IsStatusRequest(reinterpret_cast<const unsigned char*>(request.data()), request.size()));
        return StatusReply("%%BeginData\n0,5\n%%EndData");
    });
    ASSERT_TRUE(peer.Connect(link));
    // The connection ConnectServer opened is closed by the first session;
    // until then the datagrams wait. The peer lets it go before the job
    // list's connection comes.
    ASSERT_TRUE(StepUntil(link, [&] { return peer.Accepted() == 1; }));
    bool closed = false;
    link.Pump().CloseStream(closed);
    ASSERT_TRUE(StepUntil(link, [&] { return peer.HandlersDone() == 1; }));
    peer.Then([](int fd, LoopbackPeer& p) {
        p.Record(linktest::ReadExact(fd, proto::kRequestHeaderSize));
        linktest::SendAll(fd, ReplyHeaderBytes(0, 0) + std::string(13, 'J'));
    });
    record.fetched = -1; // as the record's reset leaves it: fetch the list

    Second();
    EXPECT_TRUE(link.StatusPoll().Outstanding());
    EXPECT_FALSE(link.LinkFree());

    StepUntilAnswered(1);
    Second();
    ASSERT_EQ(record.parsed.size(), 1U);
    EXPECT_NE(record.parsed[0].find("%%EndData"), std::string::npos);
    EXPECT_TRUE(link.ServerAnswering());
    EXPECT_FALSE(link.StatusPoll().Outstanding());
    ASSERT_EQ(peer.Recorded().size(), 1U);
    EXPECT_EQ(
        proto::RequestHeader::Decode(reinterpret_cast<const unsigned char*>(peer.Recorded()[0].data())).path,
        Text(kMiscJobListPath));
    // The same generation again: nothing more to fetch; a page other than
    // the two of the sheet fetches nothing either.
    Second();
    EXPECT_FALSE(link.JobListPoll().Outstanding());
    record.generation = 9;
    Second(2);
    EXPECT_FALSE(link.JobListPoll().Outstanding());
    EXPECT_TRUE(prompts.shown().empty());
}

TEST_F(LinkPolls, UnreadableReplyIsToldAndTheServerIsNotAnswering)
{
    struct Case
    {
        std::string reply;
        std::size_t parsedLength; // what the record was handed
    };
    const Case cases[] = {
        {StatusReply("%%BeginData\n0\n%%EndData"), 12 + 23},
        // A length word above 512 counts as 0.
        {StatusReply("%%BeginData\n0\n%%EndData", 513), 0},
    };
    ASSERT_TRUE(peer.Connect(link));
    bool closed = false;
    link.Pump().CloseStream(closed);
    record.parses = false;
    int answered = 0;
    for (const Case& c : cases) {
        peer.OnDatagram([&c](const std::string&) { return c.reply; });
        Second();
        StepUntilAnswered(++answered);
        Second();
        ASSERT_FALSE(record.parsed.empty());
        EXPECT_EQ(record.parsed.back().size(), c.parsedLength);
        EXPECT_FALSE(link.ServerAnswering());
        ASSERT_FALSE(prompts.messages().empty());
        EXPECT_EQ(prompts.messages().back(), Text(kErrStatusUnreadable));
    }
}

// Ten once-a-second steps without a reply give an exchange up, abandoning
// the queue and the job list fetch; the fourth time-out in a row declares an
// answering server silent, once.
TEST_F(LinkPolls, TimeOutsAbandonTheQueueAndTheFourthDeclaresTheServerSilent)
{
    bool answer = true;
    peer.OnDatagram(
        [&answer](const std::string&) { return answer ? StatusReply("%%BeginData\n0,5\n%%EndData") : ""; });
    ASSERT_TRUE(peer.Connect(link));
    bool closed = false;
    link.Pump().CloseStream(closed);
    Second();
    StepUntilAnswered(1);
    record.generation = 8; // the next step also fetches the job list
    Second();
    ASSERT_TRUE(link.ServerAnswering());
    ASSERT_TRUE(link.JobListPoll().Outstanding());

    answer = false;
    linktest::FetchRequest other("other", 64);
    ASSERT_EQ(link.Queue().QueueRequest(other.request), QueueResult::kQueued);
    for (int timeouts = 1; timeouts <= 4; ++timeouts) {
        Second(); // starts an exchange
        for (int step = 1; step < CStatusPoll::kWaitSteps; ++step) {
            Second();
            EXPECT_TRUE(link.StatusPoll().Outstanding()) << timeouts << "/" << step;
        }
        Second(); // the tenth waiting step
        EXPECT_FALSE(link.StatusPoll().Outstanding());
        EXPECT_FALSE(link.JobListPoll().Outstanding()) << "the job list fetch is dropped";
        EXPECT_TRUE(link.Queue().RequestRing().Empty());
        if (timeouts < 4) {
            EXPECT_EQ(link.StatusPoll().Timeouts(), timeouts);
            EXPECT_TRUE(link.ServerAnswering());
            EXPECT_TRUE(prompts.messages().empty());
        }
    }
    EXPECT_EQ(link.StatusPoll().Timeouts(), 0);
    EXPECT_FALSE(link.ServerAnswering());
    EXPECT_EQ(prompts.messages(), std::vector<std::string>{Text(kAppMsgNoServer)});
    EXPECT_TRUE(other.done) << "an abandoned request ends";
    EXPECT_EQ(other.result, khbReadSessionAbandoned);

    // Four more: the server was not answering, so nothing more is said.
    for (int i = 0; i < 4 * CStatusPoll::kWaitSteps + 4; ++i)
        Second();
    EXPECT_EQ(prompts.messages().size(), 1U);
}

TEST_F(LinkPolls, BusyCountHoldsNewWorkBackButAnOutstandingExchangeEnds)
{
    peer.OnDatagram([](const std::string&) { return StatusReply("%%BeginData\n0,5\n%%EndData"); });
    ASSERT_TRUE(peer.Connect(link));
    bool closed = false;
    link.Pump().CloseStream(closed);
    (void)link.RaiseBusy();
    Second();
    EXPECT_FALSE(link.StatusPoll().Outstanding()) << "nothing new while busy";
    (void)link.LowerBusy();
    Second();
    ASSERT_TRUE(link.StatusPoll().Outstanding());
    (void)link.RaiseBusy();
    StepUntilAnswered(1);
    Second();
    EXPECT_EQ(record.parsed.size(), 1U) << "the outstanding exchange still completes";
    EXPECT_FALSE(link.JobListPoll().Outstanding()) << "but no job list fetch starts";
    Second();
    EXPECT_FALSE(link.StatusPoll().Outstanding());

    // Not connected: nothing starts at all.
    (void)link.LowerBusy();
    link.SetConnected(false);
    Second();
    EXPECT_FALSE(link.StatusPoll().Outstanding());
}

} // namespace
} // namespace kestrel
