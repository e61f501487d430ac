// The console's own readers on what the simulated server serves: the job
// table reads its job list, the rights and password readers its
// configuration file; and what the console sends after a rights or password
// change is what the server serves back.
#include "admin/ConfigMerge.h"
#include "admin/Passwords.h"
#include "admin/Rights.h"
#include "base/MessageCatalog.h"
#include "server/model_fixture.h"
#include "views/JobTable.h"

#include <string>

using namespace tq80;
using namespace tq80::test;

namespace {

kestrel::ConsoleDateTimeFormats Formats()
{
    kestrel::LocaleDateTimeInfo locale;
    locale.shortDatePattern = "dd.MM.yyyy";
    locale.timePattern = "HH:mm:ss";
    locale.abbreviatedMonths = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    locale.amMarker = "AM";
    locale.pmMarker = "PM";
    return kestrel::BuildDateTimeFormats(locale);
}

std::optional<std::string> Password(const kestrel::CPasswordTable& t, std::int32_t level)
{
    auto p = kestrel::LookupPassword(t, level);
    return p ? std::optional<std::string>(std::string(*p)) : std::nullopt;
}

} // namespace

TEST_F(ModelTest, ConsoleJobTableReadsTheServedList)
{
    Make();
    model->Advance(5000);
    for (const char* c :
         {"add-job name=\"Quarterly report\" owner=ann creator=Writer pages=40",
          "add-job name=Held owner=\"  bob\" queue=hold", "add-job name=Letterhead queue=form",
          "add-job name=Broken fail=\"limitcheck\"", "add-job name=\"%s%n title\" pages=2"})
        ASSERT_TRUE(model->Command(c).starts_with("ok job ")) << c;
    ASSERT_TRUE(AdvanceUntil([&] {
        for (const ListedJob& j : List())
            if (j.flags & 0x40)
                return true;
        return false;
    }));

    const std::string file = File(model->JobListPath());
    const std::vector<ListedJob> listed = ReadJobList(file);
    ASSERT_EQ(listed.size(), 5u);
    const kestrel::ConsoleDateTimeFormats formats = Formats();
    kestrel::CRightsTable rights; // the Administrator lists every job
    kestrel::CJobTable table(catalog);
    table.Parse(file, {rights, kestrel::kAccessAdministrator, "", formats});
    ASSERT_EQ(table.UsedCount(), listed.size());
    const kestrel::JobListTexts texts = kestrel::JobListTexts::FromCatalog(catalog);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const kestrel::JobRecord& j = table.Slot(i);
        const ListedJob& l = listed[i];
        EXPECT_EQ(j.flags, l.flags | 0x8000u) << i;
        EXPECT_EQ(j.queue, l.queue) << i;
        EXPECT_EQ(j.jobNumber, l.number) << i;
        EXPECT_EQ(j.count, static_cast<std::uint32_t>(l.count)) << i;
        EXPECT_EQ(j.dateText.View(), kestrel::FormatConsoleDate(formats, l.timestamp)) << i;
        EXPECT_EQ(j.timeText.View(), kestrel::FormatConsoleTime(formats, l.timestamp)) << i;
        EXPECT_EQ(j.text6.View(), l.text6) << i;
        EXPECT_EQ(j.owner.View(), l.owner) << i;
        EXPECT_EQ(j.name.View(), l.name) << i;
        const SJob* job = model->FindJob(l.number);
        ASSERT_NE(job, nullptr);
        const kestrel::JobRowTexts cells = kestrel::JobRowCells(j, texts);
        EXPECT_EQ(cells[0], job->name);
        EXPECT_EQ(cells[1], Word(kestrel::kSecJobDetails, 50 + job->queue));
        // The Creator column shows the job's creator, a stored form the
        // server's text for it in the status column; a failed job's error
        // is not in the list.
        if (job->queue == kFormQueue) {
            EXPECT_EQ(cells[2], "Stored form");
        } else {
            EXPECT_EQ(cells[7], job->creator);
            EXPECT_NE(cells[7], job->errorText);
        }
        if (job->phase == JobPhase::Failed) {
            EXPECT_EQ(cells[2],
                      Word(kestrel::kSecJobDetails, 8 + static_cast<int>(kestrel::JobStateIndex(j.flags))));
        }
    }
}

TEST_F(ModelTest, ConsoleJobTableReadsAFullList)
{
    Make();
    for (int i = 0; i < 100; ++i)
        ASSERT_TRUE(model->Command("add-job queue=hold owner=o" + std::to_string(i)).starts_with("ok job "));
    model->Advance(20000);
    const std::string file = File(model->JobListPath());
    ASSERT_EQ(ReadJobList(file).size(), 100u);
    kestrel::CRightsTable rights;
    rights.Set("view_hq_others", 0x2);
    rights.Set("del_hq_jobs", 0x2);
    kestrel::CJobTable table(catalog);
    const kestrel::ConsoleDateTimeFormats formats = Formats();
    table.Parse(file, {rights, kestrel::kAccessOperator, "", formats});
    ASSERT_EQ(table.UsedCount(), 100u);
    EXPECT_EQ(table.Slot(99).owner.View(), "o99");
    EXPECT_EQ(table.FindActionMask(table.Slot(50).jobNumber), kestrel::kJobActionDelete);
    // The Operator without the hold queue's viewing right sees none of them.
    rights.Set("view_hq_others", 0x4);
    table.Parse(file, {rights, kestrel::kAccessOperator, "", formats});
    EXPECT_EQ(table.UsedCount(), 0u);
}

TEST_F(ModelTest, ConsoleReadsTheServedConfiguration)
{
    Make();
    const std::string cfg = File(model->ConfigPath());
    // A configuration file as the console stores it: the stream service has
    // written it (with the sender's trailing zero byte); the model takes it.
    auto Store = [&](std::string content) {
        content += '\0';
        std::ofstream(model->HostPath(model->ConfigPath()), std::ios::binary) << content;
        model->OnStored(model->ConfigPath(), content);
    };

    kestrel::CPasswordTable passwords;
    EXPECT_EQ(kestrel::LoadPasswords(cfg, passwords), 2);
    EXPECT_EQ(Password(passwords, kestrel::kAccessAdministrator), "ad min");
    EXPECT_EQ(Password(passwords, kestrel::kAccessOperator), "op");

    kestrel::CRightsTable rights;
    kestrel::InitRightsDefaults(rights, catalog);
    const std::size_t catalogRights = rights.Size();
    ASSERT_TRUE(kestrel::LoadRights(cfg, rights));
    EXPECT_EQ(rights.Size(), catalogRights); // the server writes a line for every catalog right
    EXPECT_EQ(rights.Find("pause_copier"), ReadRights(cfg)["pause_copier"]);
    for (const auto& [name, mask] : ReadRights(cfg))
        EXPECT_EQ(rights.Find(name), mask) << name;

    // User Rights: the working table's change goes into the global table,
    // the file is built from it and stored (with the sender's trailing zero).
    kestrel::CRightsTable working;
    ASSERT_TRUE(kestrel::LoadRights(cfg, working));
    working.Set("del_logs", 0x6);
    rights.MergeFrom(working);
    std::string sent = kestrel::BuildRightsConfig(passwords, rights);
    Store(sent);
    std::string served = File(model->ConfigPath());
    kestrel::CRightsTable reloaded;
    ASSERT_TRUE(kestrel::LoadRights(served, reloaded));
    EXPECT_EQ(reloaded, rights);
    EXPECT_TRUE(kestrel::HasRight(reloaded, "del_logs", kestrel::kAccessUser));

    // Change Password on a freshly fetched copy: the next logon needs the
    // new password, and the rights are the server's as they were.
    kestrel::CPasswordTable fetched;
    ASSERT_EQ(kestrel::LoadPasswords(served, fetched), 2);
    ASSERT_TRUE(kestrel::StorePassword(fetched, kestrel::kAccessOperator, "n3w op"));
    sent = kestrel::BuildPasswordConfig(fetched, served);
    Store(sent);
    served = File(model->ConfigPath());
    kestrel::CPasswordTable after;
    EXPECT_EQ(kestrel::LoadPasswords(served, after), 2);
    EXPECT_EQ(Password(after, kestrel::kAccessOperator), "n3w op");
    EXPECT_EQ(Password(after, kestrel::kAccessAdministrator), "ad min");
    kestrel::CRightsTable afterRights;
    ASSERT_TRUE(kestrel::LoadRights(served, afterRights));
    EXPECT_EQ(afterRights, rights);

    // An empty password: written as "pwd=" and CR LF, served back empty.
    ASSERT_TRUE(kestrel::StorePassword(after, kestrel::kAccessAdministrator, ""));
    Store(kestrel::BuildPasswordConfig(after, served));
    kestrel::CPasswordTable emptied;
    EXPECT_EQ(kestrel::LoadPasswords(File(model->ConfigPath()), emptied), 2);
    EXPECT_EQ(Password(emptied, kestrel::kAccessAdministrator), "");
}
