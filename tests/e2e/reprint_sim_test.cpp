// A reprint with changed options against a real tq80-sim process, through
// the console's own parts: the configuration fetched as the console fetches
// it, the job's ticket fetched through the ticket exchange and the session
// queue, the configuration items built from both, values changed as an
// operator changes them, and the reprint control file stored. The new job's
// ticket and its accounting record carry the changes; an unchanged reprint
// carries the old options, keys the console does not know included.
#include "base/CheckedFormat.h"
#include "base/Clock.h"
#include "base/DiagnosticLog.h"
#include "base/MessageCatalog.h"
#include "link/LinkContext.h"
#include "link/Transfers.h"
#include "server/model_readers.h"
#include "support/ProtoClient.h"
#include "support/LinkToSim.h"
#include "support/SimProcess.h"
#include "tickets/ControlFileNamer.h"
#include "tickets/ReprintOptions.h"
#include "tickets/TicketExchange.h"

#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace kestrel {
namespace {

using test::SimProcess;
using test::TempDir;

class ReprintSim : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(catalog.LoadFile(KESTREL_CATALOG_PATH));
        // At a crawl: jobs wait until the test moves the server's time.
        sim = test::StartSim(dir, test::kSimSettings, {"--speed", "0.0001"});
        ASSERT_TRUE(sim->Ready()) << sim->Output();
        ASSERT_TRUE(test::ConnectLink(link, *sim));
    }

    std::string Text(const CatalogEntry& e) { return CatalogText(catalog, e.section, e.entry); }

    // The link's tick (transfer polls, pump, queue) until pred holds; at most 10 s.
    template <typename Pred> bool TickUntil(Pred pred)
    {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (long steps = 1; !pred(); ++steps) {
            if ((steps & 255) == 0 && std::chrono::steady_clock::now() > deadline)
                return false;
            link.PollTransfers();
            link.StepLink();
            if ((steps & 63) == 0)
                std::this_thread::yield();
        }
        return true;
    }

    // The configuration text, fetched as the console fetches it at connect.
    std::string Configuration()
    {
        CFetchTransfer fetch(link, 10240);
        fetch.Fetch(10000, FormatChecked(Text(kMiscConfigPathFormat), {"cfg"}));
        EXPECT_TRUE(TickUntil([&] { return fetch.Done(); }));
        return std::string(reinterpret_cast<const char*>(fetch.Buffer()), fetch.ReceivedCount());
    }

    // The ticket body of a job, through the exchange.
    std::string Ticket(std::uint32_t job)
    {
        EXPECT_EQ(exchange.RequestTicket(job), CTicketExchange::Start::kQueued);
        EXPECT_TRUE(TickUntil([&] { return exchange.FetchDone(); }));
        return exchange.TicketBody();
    }

    // Sends the reprint of job with the options' string; returns the new
    // job's number (0 when none appeared).
    std::uint32_t Reprint(std::uint32_t job, CReprintOptions& options)
    {
        const auto before = JobList();
        EXPECT_EQ(exchange.SetOptions(options.ReprintOptionString()), CTicketExchange::Options::kAccepted);
        EXPECT_EQ(exchange.SendReprint(job), CTicketExchange::Start::kQueued);
        EXPECT_TRUE(TickUntil([&] { return exchange.SendDone(); }));
        EXPECT_EQ(exchange.SendOutcome(), RequestOutcome::kDelivered);
        for (const auto& j : JobList()) {
            bool known = false;
            for (const auto& b : before)
                known = known || b.number == j.number;
            if (!known)
                return j.number;
        }
        return 0;
    }

    std::vector<tq80::test::ListedJob> JobList()
    {
        test::FetchResult r = test::Fetch(sim->Port("stream"), Text(kMiscJobListPath));
        return tq80::test::ReadJobList(r.body);
    }
    std::string Command(const std::string& line) { return test::Command(sim->Port("control"), line); }

    static CPropListItem& Item(CReprintOptions& options, const std::string& name)
    {
        for (CPropListItem& item : options.Items())
            if (item.Name() == name)
                return item;
        ADD_FAILURE() << "no item " << name;
        static CPropListItem none;
        return none;
    }

    // A held job printed to the raw port with page-device codes: ZZ, which
    // no configuration item detects, and OU=33 (collate and face-up output).
    std::uint32_t HeldJob()
    {
        EXPECT_TRUE(test::SendRaw(sim->Port("raw"), test::kHeldBrochureJob));
        for (int i = 0; i < 250; ++i) {
            auto list = JobList();
            if (!list.empty())
                return list[0].number;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return 0;
    }

    TempDir dir;
    CMessageCatalog catalog;
    std::unique_ptr<SimProcess> sim;
    ManualClock clock;
    DiagnosticLog log{clock, ""};
    CLinkContext link{clock, log};
    CControlFileNamer names;
    CTicketExchange exchange{link.Queue(), names};
};

TEST_F(ReprintSim, ChangedOptionsReachTheNewJobAndItsAccountingRecord)
{
    const std::uint32_t held = HeldJob();
    ASSERT_NE(held, 0u);
    const std::string configuration = Configuration();
    ASSERT_NE(configuration.find("[Copies]"), std::string::npos);

    CReprintOptions options;
    ASSERT_TRUE(options.Load(configuration, Ticket(held)));
    EXPECT_EQ(Item(options, "Copies").DisplayText(), "1");
    EXPECT_EQ(Item(options, "Paper Size").DisplayText(), "A4");
    EXPECT_EQ(Item(options, "Gamma").DisplayText(), "2.0");
    // Both items on OU read their own bit of 33.
    EXPECT_EQ(Item(options, "Collate").DisplayText(), "On");
    EXPECT_EQ(Item(options, "Face Up Output").DisplayText(), "On");
    EXPECT_TRUE(options.ChangedItems().size() == 1 && options.ChangedItems()[0]->Name() == "Face Up Output");

    // What an operator changes on either page, through the editors' checks.
    ASSERT_TRUE(Item(options, "Copies").SetTypedValue("3"));
    ASSERT_TRUE(Item(options, "Paper Size").SetTypedValue("A3"));
    ASSERT_FALSE(Item(options, "Gamma").SetTypedValue("0.5")); // 1/0.5 is beyond the maximum
    ASSERT_TRUE(Item(options, "Gamma").SetTypedValue("2.5"));
    ASSERT_TRUE(Item(options, "Job Note").SetTypedValue("rush \"A\""));
    ASSERT_TRUE(Item(options, "Account").SetTypedValue("dept 7"));

    const std::uint32_t copy = Reprint(held, options);
    ASSERT_NE(copy, 0u);
    ASSERT_NE(copy, held);

    // The new job's ticket, read back by the console.
    CReprintOptions again;
    ASSERT_TRUE(again.Load(configuration, Ticket(copy)));
    EXPECT_EQ(Item(again, "Copies").DisplayText(), "3");
    EXPECT_EQ(Item(again, "Paper Size").DisplayText(), "A3");
    EXPECT_EQ(Item(again, "Gamma").DisplayText(), "2.5");
    EXPECT_EQ(Item(again, "Job Note").DisplayText(), "rush \"A\"");
    EXPECT_EQ(Item(again, "Account").DisplayText(), "dept 7");
    EXPECT_EQ(Item(again, "Collate").DisplayText(), "On");
    EXPECT_EQ(Item(again, "Face Up Output").DisplayText(), "On");
    EXPECT_EQ(again.Map().at("CP"), "-3");
    EXPECT_EQ(again.Map().at("PS"), "-9");
    EXPECT_EQ(again.Map().at("GM"), "-0.400000");
    EXPECT_EQ(again.Map().at("OU"), "-33");
    EXPECT_EQ(again.Map().at("ZZ"), "=7");

    // It prints, and its accounting record shows the changes.
    for (int i = 0; i < 400 && JobList().size() > 1; ++i)
        ASSERT_TRUE(Command("advance 500").starts_with("ok"));
    ASSERT_EQ(JobList().size(), 1u);
    auto accounting =
        tq80::test::ReadAccounting(test::Fetch(sim->Port("stream"), Text(kMiscAccountingPath), 512000).body);
    ASSERT_EQ(accounting.size(), 1u);
    const auto& record = accounting[0];
    ASSERT_EQ(record.size(), 23u);
    EXPECT_EQ(record[2], std::to_string(copy));
    EXPECT_EQ(record[13], "\"dept 7\""); // Account
    EXPECT_EQ(record[14], "3");          // Copies
    EXPECT_EQ(record[18], "A3");         // Paper-Size
    EXPECT_EQ(record[19], "1");          // Collate
}

TEST_F(ReprintSim, AnUnchangedReprintCarriesTheOldOptions)
{
    const std::uint32_t held = HeldJob();
    ASSERT_NE(held, 0u);
    const std::string configuration = Configuration();
    CReprintOptions options;
    ASSERT_TRUE(options.Load(configuration, Ticket(held)));
    const std::uint32_t copy = Reprint(held, options);
    ASSERT_NE(copy, 0u);

    CReprintOptions again;
    ASSERT_TRUE(again.Load(configuration, Ticket(copy)));
    // Every key comes back; the ones no item detects exactly as they were,
    // the others with the value each item showed.
    ASSERT_EQ(again.Map().size(), options.Map().size());
    EXPECT_EQ(again.Map().at("ZZ"), options.Map().at("ZZ"));
    EXPECT_EQ(again.Mode(), options.Mode());
    ASSERT_EQ(again.Items().size(), options.Items().size());
    for (std::size_t i = 0; i < options.Items().size(); ++i) {
        SCOPED_TRACE(options.Items()[i].Name());
        EXPECT_EQ(again.Items()[i].CurrentValue(), options.Items()[i].CurrentValue());
    }
    EXPECT_EQ(again.ReprintOptionString(), options.ReprintOptionString());
}

} // namespace
} // namespace kestrel
