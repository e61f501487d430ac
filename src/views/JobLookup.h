// What the copier status record asks of the job table when it builds its
// texts: the job being ripped (by job number) and the job being printed
// (slot 0). CJobTable implements it; a test can hand the record a table of
// its own.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kestrel {

struct RippingJobInfo
{
    std::string name;        // the job name, at most 63 characters
    std::uint32_t count = 0; // the job's count: the total of the ripping progress
};

struct PrintingJobInfo
{
    std::string name;      // the job name
    std::string stateName; // one of the table's nine state names
};

class IJobLookup
{
public:
    virtual ~IJobLookup() = default;
    // The first used slot with this job number whose state bits include
    // 0x80 or 0x04 and exclude 0x20; none when there is none.
    [[nodiscard]] virtual std::optional<RippingJobInfo> FindRippingJob(std::uint32_t jobNumber) const = 0;
    // Slot 0 when it is in use and its state bits include 0x40, 0x10 or
    // 0x08 and exclude 0x20; none otherwise.
    [[nodiscard]] virtual std::optional<PrintingJobInfo> FindPrintingJob() const = 0;
};

} // namespace kestrel
