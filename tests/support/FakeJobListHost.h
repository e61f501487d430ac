// A job list page's host for tests: the shipped catalog, a job table parsed
// from job lists written here, rights and an access level to set, the
// copier's pause bits and the server identity text, and a control file
// namer starting at 100.
#pragma once

#include "admin/DateTimeFormats.h"
#include "admin/Rights.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"
#include "tickets/ControlFileNamer.h"
#include "views/JobListPage.h"
#include "views/JobTable.h"

#include <string>
#include <vector>

namespace kestrel::test {

// 2024-03-05 14:07:09 UTC
inline constexpr long kJobStamp = 1709647629;

struct JobLine
{
    unsigned flags = 0x02;
    unsigned queue = 1;
    unsigned number = 0;
    std::string name = "Title";
    std::string owner = "ann";
    long count = 3;
};

// A served job list: the marker, then one line per job, each after the
// first led by a blank.
inline std::string JobList(const std::vector<JobLine>& jobs)
{
    std::string out = "% job list\n%%BeginData\n";
    for (std::size_t i = 0; i < jobs.size(); ++i) {
        const JobLine& j = jobs[i];
        out += (i ? " " : "") + std::to_string(j.flags) + "," + std::to_string(j.queue) + "," +
               std::to_string(j.number) + "," + std::to_string(kJobStamp) + ",\"stamp\"," +
               std::to_string(j.count) + ",\"Writer\",\"" + j.owner + "\",\"PostScript\",\"" + j.name +
               "\"\n";
    }
    return out + "%%EndData\n";
}

inline std::vector<JobLine> Jobs(const std::vector<unsigned>& numbers)
{
    std::vector<JobLine> jobs;
    for (unsigned n : numbers)
        jobs.push_back(JobLine{0x02, 1, n, "Job " + std::to_string(n)});
    return jobs;
}

class TestHost final : public IJobListHost
{
public:
    TestHost()
    {
        catalog.LoadFile(KESTREL_CATALOG_PATH);
        LocaleDateTimeInfo locale;
        locale.shortDatePattern = "yyyy-MM-dd";
        locale.timePattern = "HH:mm:ss";
        formats = BuildDateTimeFormats(locale);
        InitRightsDefaults(rights, catalog);
    }
    [[nodiscard]] const CMessageCatalog& Catalog() const override { return catalog; }
    [[nodiscard]] const CJobTable* JobTable() const override { return &table; }
    [[nodiscard]] std::uint32_t CopierPauseBits() const override { return pauseBits; }
    [[nodiscard]] bool HasRight(std::string_view name) const override
    {
        return kestrel::HasRight(rights, name, level);
    }
    [[nodiscard]] const ConsoleDateTimeFormats& DateTimeFormats() const override { return formats; }
    [[nodiscard]] std::string ServerIdentity() const override { return identity; }
    CControlFileNamer& ControlFileNames() override { return names; }

    void Parse(const std::vector<JobLine>& jobs)
    {
        table.Parse(JobList(jobs), JobListContext{rights, level, "", formats});
    }
    [[nodiscard]] std::string Text(const CatalogEntry& e) const
    {
        return CatalogText(catalog, e.section, e.entry);
    }

    CMessageCatalog catalog;
    ConsoleDateTimeFormats formats;
    CRightsTable rights;
    std::int32_t level = kAccessAdministrator;
    CJobTable table{catalog};
    std::uint32_t pauseBits = 0;
    std::string identity;
    CControlFileNamer names{100};
};

} // namespace kestrel::test
