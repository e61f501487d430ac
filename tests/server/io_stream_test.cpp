// The stream service in-process: stores and fetches, the reply length rule,
// refusals, clients that stall or vanish, and every fetch fault.
#include "io_harness.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace {

using iotest::Harness;
using iotest::Reply;
namespace proto = kestrel::proto;

TEST(IoStreamService, StoreWritesTheFileAndTellsTheModelThenFetchReturnsIt)
{
    Harness h;
    const std::string content = "%%CAI_CONTROL_TAG:REPRINT-JOB,12\n";
    // The path lacks its leading slash and holds a doubled slash and a "." segment. The file on
    // disk and the name given to the model must both come from the one cleaned spelling, or later
    // lookups by path would miss it.
    ASSERT_TRUE(h.Store("inq//control/./00000001.prt", content));
    EXPECT_EQ(h.ReadRootFile("inq/control/00000001.prt"), content);
    ASSERT_EQ(h.model.stored.size(), 1u);
    EXPECT_EQ(h.model.stored[0].first, "/inq/control/00000001.prt"); // the normalised spelling
    EXPECT_EQ(h.model.stored[0].second, content);

    Reply r = h.Fetch("/inq/control/00000001.prt");
    ASSERT_TRUE(r.gotHeader);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.header.status, proto::kReplyOk);
    EXPECT_EQ(r.body, content);
    // The whole list is compared, so the fetch is reported exactly once and the store before it is
    // not counted as a fetch.
    EXPECT_EQ(h.model.fetched, std::vector<std::string>{"/inq/control/00000001.prt"});

    // A second store replaces the file as a whole; an empty store is a file too.
    ASSERT_TRUE(h.Store("/inq/control/00000001.prt", ""));
    EXPECT_EQ(h.ReadRootFile("inq/control/00000001.prt"), "");
    EXPECT_EQ(h.model.stored.size(), 2u);
    // Answered connections wait for the client's close, then go.
    h.CloseClients();
    h.Pump(50);
    EXPECT_EQ(h.stream.ConnectionCount(), 0u);
}

TEST(IoStreamService, ReplyLengthMakesTheClientCompleteAtTheLastFileByte)
{
    // The client holds a reply as complete at L + 13 body bytes.
    for (std::size_t size : {0u, 1u, 12u, 13u, 14u, 1000u, 300000u}) {
        Harness h;
        std::string file(size, 'x');
        // A repeating alphabet instead of one letter, so that a body sent from the wrong offset or
        // with its pieces out of place does not compare equal by luck.
        for (std::size_t i = 0; i < size; ++i)
            file[i] = static_cast<char>('a' + i % 26);
        h.WriteRootFile("f.bin", file);
        // The offered capacity of 1048576 bytes is above the largest size, 300000, so no case is
        // refused for being too big.
        Reply r = h.Fetch("/f.bin", 1u << 20);
        ASSERT_TRUE(r.gotHeader) << size;
        EXPECT_EQ(r.header.status, proto::kReplyOk) << size;
        EXPECT_EQ(r.body, file) << size;
        // The subtraction is held at 0 because the size is unsigned and would wrap. Sizes 0 to 13
        // all give 0, 14 gives 1 and 1000 gives 987. A length of 0 therefore does not tell an
        // empty file from one of 13 bytes.
        EXPECT_EQ(r.header.length, size > 13 ? size - 13 : 0) << size;
        EXPECT_EQ(tq80::ReplyLengthFor(size), r.header.length);
    }
}

TEST(IoStreamService, RefusalsCarryARefusingStatusAndNoBody)
{
    Harness h;
    h.WriteRootFile("big.txt", std::string(5000, 'b'));
    h.WriteRootFile("dir/inside.txt", "i");
    // The directory lies beside the root, under the same temporary directory, so a single ".."
    // from the root reaches it.
    std::filesystem::create_directories(h.tmp.Path() + "/outside");
    std::ofstream(h.tmp.Path() + "/outside/secret") << "secret";
    // The path /out/secret has no ".." in it and still leads outside the root, so looking at the
    // path text alone would not catch it. The link target is relative to the root directory that
    // holds the link.
    std::filesystem::create_directory_symlink("../outside", h.root + "/out");

    // Each case pairs a path with the capacity the client offers. 65280 is ample for these files,
    // so those refusals come from the path. The last two names are good and fail on size alone:
    // 5000 bytes against 4999, and 1 byte against 0.
    const std::pair<std::string, std::uint32_t> cases[] = {
        {"/missing.txt", 65280},       {"/dir", 65280},
        {"/../outside/secret", 65280}, {"/out/secret", 65280},
        {"\\dir\\inside.txt", 65280},  {"/big.txt", 4999}, // more than the client offered to take
        {"/dir/inside.txt", 0},
    };
    for (const auto& [path, capacity] : cases) {
        Reply r = h.Fetch(path, capacity);
        ASSERT_TRUE(r.gotHeader) << path;
        EXPECT_EQ(r.header.status, proto::kReplyRefused) << path;
        EXPECT_FALSE(r.header.FileFollows()) << path;
        EXPECT_EQ(r.header.length, 0u) << path;
        EXPECT_EQ(r.body, "") << path;
        EXPECT_TRUE(r.closed) << path;
    }
    // Exactly the offered capacity is enough.
    EXPECT_EQ(h.Fetch("/big.txt", 5000).body.size(), 5000u);
}

TEST(IoStreamService, RefusedStoresWriteNothingAnywhere)
{
    Harness h;
    for (const std::string path : {"/../escape.txt", "/a/../../escape.txt", "a\\..\\..\\escape.txt", "/dir/"})
        EXPECT_TRUE(h.Store(path, "payload")) << path; // read to the end, then closed
    // Store returned true for these refused paths as well, so its result only tells that the
    // connection ended. Whether anything was stored has to be read from the model and the disk.
    EXPECT_TRUE(h.model.stored.empty());
    EXPECT_TRUE(std::filesystem::is_empty(h.root));
    // The escaping paths would land one level above the root, so the entries there are counted
    // too. An escape.txt would make it 2.
    std::size_t entries = 0;
    for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator(h.tmp.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u); // the root alone
}

TEST(IoStreamService, OtherOperationsAreClosedWithoutAnswer)
{
    Harness h;
    for (std::uint32_t op : {0u, 2u, 3u, 6u, 0xFFFFFFFFu}) {
        int fd = h.Connect();
        h.Send(fd, Harness::Header(op, "/x", 100));
        std::string got;
        // True means the server closed its side within the time. With the empty text checked next,
        // it shows that not even a refusal header is sent, unlike for a refused fetch.
        EXPECT_TRUE(h.ReadFor(fd, 2000, got)) << op;
        EXPECT_EQ(got, "") << op;
    }
    EXPECT_TRUE(std::filesystem::is_empty(h.root));
}

TEST(IoStreamService, LargeStoreArrivingInBlocksIsStoredWhole)
{
    Harness h;
    // Five full blocks of 65536 and a rest of 123 bytes, 327803 in all, so the last piece is a
    // short one.
    std::string content(5 * 65536 + 123, '\0');
    // The pattern runs through all 256 byte values, zero included, so content handled as
    // zero-terminated text would come out short.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<char>((i * 7919) >> 3);
    int fd = h.Connect();
    h.Send(fd,
           Harness::Header(proto::kOpStoreFile, "/spool/big.ps", static_cast<std::uint32_t>(content.size())));
    for (std::size_t pos = 0; pos < content.size(); pos += 65536) {
        h.Send(fd, content.substr(pos, 65536));
        // Running the service between the sends makes it gather the content over several turns of
        // the loop.
        h.Pump(10);
    }
    std::string rest;
    EXPECT_TRUE(h.ReadFor(fd, 3000, rest));
    EXPECT_EQ(h.ReadRootFile("spool/big.ps"), content);
    ASSERT_EQ(h.model.stored.size(), 1u);
    EXPECT_EQ(h.model.stored[0].second.size(), content.size());
}

TEST(IoStreamService, StoreAnnouncingMoreThanTheLimitIsClosedUnread)
{
    Harness h;
    // The default limit: a header that announces 4 GB is not buffered.
    int fd = h.Connect();
    h.Send(fd, Harness::Header(proto::kOpStoreFile, "/spool/huge.ps", 0xFFFFFFFFu) + std::string(1000, 'h'));
    std::string got;
    // Only 1000 of the announced bytes were sent, so a close here shows the service decided from
    // the header and did not wait for the rest.
    EXPECT_TRUE(h.ReadFor(fd, 2000, got));
    EXPECT_EQ(got, "");
    EXPECT_EQ(h.stream.ConnectionCount(), 0u);

    tq80::CStreamService::Limits limits;
    limits.maxStoreBytes = 1000;
    h.stream.SetLimits(limits);
    // The limit is inclusive: with 1000 allowed, 1000 bytes are stored and 1001 are not. Both
    // connections end alike, so the files checked below tell them apart.
    for (std::uint32_t size : {1000u, 1001u}) {
        fd = h.Connect();
        h.Send(fd, Harness::Header(proto::kOpStoreFile, "/spool/s" + std::to_string(size), size) +
                       std::string(size, 's'));
        EXPECT_TRUE(h.ReadFor(fd, 2000, got));
    }
    EXPECT_EQ(h.ReadRootFile("spool/s1000"), std::string(1000, 's'));
    EXPECT_FALSE(std::filesystem::exists(h.root + "/spool/s1001"));
    EXPECT_FALSE(std::filesystem::exists(h.root + "/spool/huge.ps"));
    ASSERT_EQ(h.model.stored.size(), 1u);
}

TEST(IoStreamService, StoreCutShortStoresNothingAndKeepsTheOldFile)
{
    Harness h;
    h.WriteRootFile("cfg/server.ini", "old");
    int fd = h.Connect();
    h.Send(fd, Harness::Header(proto::kOpStoreFile, "/cfg/server.ini", 1000) + std::string(500, 'n'));
    // The service takes in the first 500 bytes before it sees the end of the stream, so the cut
    // falls in a store already under way.
    h.Pump(50);
    ::shutdown(fd, SHUT_WR);
    std::string rest;
    EXPECT_TRUE(h.ReadFor(fd, 2000, rest));
    EXPECT_EQ(h.ReadRootFile("cfg/server.ini"), "old");
    EXPECT_TRUE(h.model.stored.empty());
    for (auto& e : std::filesystem::directory_iterator(h.root + "/cfg"))
        EXPECT_EQ(e.path().filename(), "server.ini"); // no temporary file left
}

TEST(IoStreamService, StalledClientsDoNotHoldUpOthers)
{
    Harness h;
    // At 8 MiB the reply is as a rule more than the socket buffers hold, so the service is left
    // with unsent bytes for a client that does not read.
    h.WriteRootFile("huge.bin", std::string(8 << 20, 'h'));
    h.WriteRootFile("small.txt", "small");

    // One client stops in the middle of its header, another asks for a big
    // file and never reads it.
    int halfHeader = h.Connect();
    h.Send(halfHeader, Harness::Header(proto::kOpFetchFile, "/small.txt", 100).substr(0, 40));
    int nonReader = h.Connect();
    // The capacity is twice the file size. With less than 8 MiB offered, the request would be
    // refused and nothing would stall.
    h.Send(nonReader, Harness::Header(proto::kOpFetchFile, "/huge.bin", 16u << 20));
    h.Pump(100);

    Reply r = h.Fetch("/small.txt");
    EXPECT_EQ(r.body, "small");
    ASSERT_TRUE(h.Store("/other.txt", "other"));
    EXPECT_EQ(h.ReadRootFile("other.txt"), "other");

    // The first client finishes its header late and is still served.
    h.Send(halfHeader, Harness::Header(proto::kOpFetchFile, "/small.txt", 100).substr(40));
    std::string all;
    EXPECT_TRUE(h.ReadFor(halfHeader, 2000, all));
    EXPECT_EQ(Harness::Decode(all, true).body, "small");
}

TEST(IoStreamService, ConnectionsThatMakeNoProgressAreClosed)
{
    Harness h;
    h.stream.SetLimits({.idleMs = 150, .lingerMs = 150});
    int silent = h.Connect();
    int partial = h.Connect();
    h.Send(partial, Harness::Header(proto::kOpStoreFile, "/x.txt", 100) + "abc");
    h.Pump(50);
    EXPECT_EQ(h.stream.ConnectionCount(), 2u);
    // 50 ms was within the 150 ms limits, and another 500 ms is well past them. The three content
    // bytes sent at the start do not keep the partial store alive.
    h.Pump(500);
    EXPECT_EQ(h.stream.ConnectionCount(), 0u);
    std::string got;
    EXPECT_TRUE(h.ReadFor(silent, 100, got));
    EXPECT_TRUE(h.ReadFor(partial, 100, got));
    EXPECT_EQ(got, "");
    EXPECT_FALSE(std::filesystem::exists(h.root + "/x.txt"));
}

TEST(IoStreamService, AnsweredConnectionGoesOnTimeThoughTheClientKeepsSending)
{
    Harness h;
    // The idle limit is far longer than the loop below can run, so only the linger limit can end
    // the connection within the test.
    h.stream.SetLimits({.idleMs = 5000, .lingerMs = 200});
    h.WriteRootFile("a.txt", "a");
    int fd = h.Connect();
    h.Send(fd, Harness::Header(proto::kOpFetchFile, "/a.txt", 100));
    std::string got;
    EXPECT_TRUE(h.ReadFor(fd, 1000, got)); // the server's side is shut
    EXPECT_EQ(Harness::Decode(got, true).body, "a");
    // At most 50 rounds of 20 ms, about 1000 ms, five times the linger limit. A linger time that
    // began anew with each byte received would never run out here, and the count would stay at 1.
    for (int i = 0; i < 50 && h.stream.ConnectionCount() > 0; ++i) {
        ::send(fd, "x", 1, MSG_NOSIGNAL);
        h.Pump(20);
    }
    EXPECT_EQ(h.stream.ConnectionCount(), 0u);
}

TEST(IoStreamFaults, RefuseAllRefusesExistingFiles)
{
    Harness h;
    h.WriteRootFile("a.txt", "a");
    h.faults.refuseAll = true;
    Reply r = h.Fetch("/a.txt");
    EXPECT_EQ(r.header.status, proto::kReplyRefused);
    EXPECT_EQ(r.body, "");
    // Changed while running: the next request is answered again.
    h.faults.refuseAll = false;
    EXPECT_EQ(h.Fetch("/a.txt").body, "a");
}

TEST(IoStreamFaults, StallBeforeReplyDelaysTheWholeReplyWithoutBlockingTheLoop)
{
    Harness h;
    h.WriteRootFile("a.txt", "content");
    h.faults.stallBeforeReplyMs = 400;
    int fd = h.Connect();
    h.Send(fd, Harness::Header(proto::kOpFetchFile, "/a.txt", 1000));
    std::string got;
    // The read gives up at 200 ms, half of the stall, and must have got nothing, not even the
    // header.
    EXPECT_FALSE(h.ReadFor(fd, 200, got));
    EXPECT_EQ(got, "");
    // Meanwhile stores are served.
    ASSERT_TRUE(h.Store("/b.txt", "b"));
    EXPECT_TRUE(h.ReadFor(fd, 2000, got));
    EXPECT_EQ(Harness::Decode(got, true).body, "content");
}

TEST(IoStreamFaults, StallMidBodySendsHalfWaitsThenTheRest)
{
    Harness h;
    const std::string file(1000, 'm');
    h.WriteRootFile("a.txt", file);
    h.faults.stallMidBodyMs = 400;
    int fd = h.Connect();
    h.Send(fd, Harness::Header(proto::kOpFetchFile, "/a.txt", 2000));
    std::string got;
    EXPECT_FALSE(h.ReadFor(fd, 200, got));
    // 500 of the 1000 body bytes arrive with the header before the pause. The text read so far
    // stays in the same string, so the second read completes it for decoding.
    EXPECT_EQ(got.size(), proto::kReplyHeaderSize + file.size() / 2);
    EXPECT_TRUE(h.ReadFor(fd, 2000, got));
    EXPECT_EQ(Harness::Decode(got, true).body, file);
}

TEST(IoStreamFaults, CloseMidReplyEndsAfterHalfTheBody)
{
    Harness h;
    // An odd size pins the rounding: half of 1001 is cut down to 500.
    const std::string file(1001, 'c');
    h.WriteRootFile("a.txt", file);
    h.faults.closeMidReply = true;
    Reply r = h.Fetch("/a.txt", 2000);
    EXPECT_TRUE(r.closed);
    EXPECT_EQ(r.header.status, proto::kReplyOk);
    // The length is 988, so the client expects 1001 bytes and can tell from the early close that
    // 501 are lacking.
    EXPECT_EQ(r.header.length, file.size() - 13); // the header promises the whole file
    EXPECT_EQ(r.body, file.substr(0, 500));
}

TEST(IoStreamFaults, OversizeSendsMoreThanTheClientOffered)
{
    Harness h;
    h.WriteRootFile("small.txt", "0123456789");
    h.WriteRootFile("large.txt", std::string(3000, 'L'));
    h.faults.oversizeBytes = 100;
    for (const auto& [path, fileSize] :
         {std::pair<std::string, std::size_t>{"/small.txt", 10}, {"/large.txt", 3000}}) {
        const std::uint32_t capacity = 1000;
        Reply r = h.Fetch(path, capacity);
        // The excess is added to the larger of file and capacity: 1000 + 100 = 1100 for the small
        // file, 3000 + 100 = 3100 for the large one. The large file would be refused at this
        // capacity without the fault.
        const std::size_t expected = std::max<std::size_t>(fileSize, capacity) + 100;
        ASSERT_EQ(r.body.size(), expected) << path;
        EXPECT_EQ(r.header.status, proto::kReplyOk);
        EXPECT_EQ(r.header.length + proto::kReplySlack, expected) << "the header admits every byte";
        // The real file content still comes first, and the extra bytes follow it.
        EXPECT_EQ(r.body.substr(0, 10), path == "/small.txt" ? "0123456789" : std::string(10, 'L'));
    }
}

} // namespace
