// Status replies built by hand for the tests and benchmarks of the copier
// status record: the 12-byte datagram head (0xFF "CAI", operation 2, the
// whole length little-endian at bytes 8 to 11), then "%%BeginData", a line
// of comma-separated hexadecimal values and "%%EndData". The value order is
// written out here from the reply's layout, not taken from the console.
// Also a job table double for BuildTexts.
#pragma once

#include "views/JobLookup.h"

#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {

struct ReplyTray
{
    std::uint32_t code = 1;
    std::uint32_t paper = 4;
    std::uint32_t loaded = 1;
};

// The 21 values of a reply, in their order on the wire, and the trays.
struct ReplyValues
{
    std::uint32_t pause = 0;                // 0: ready, 4 pending, 8 paused (other bits ignored)
    std::uint32_t version = 5;              // the format version
    std::vector<std::uint32_t> group = {0}; // groupCount is its size; the last is groupValue
    std::uint32_t copierType = 2;
    std::uint32_t stateWord = 0;
    std::uint32_t stateDetail = 0;
    std::uint32_t jobStorageFigure = 0;
    std::uint32_t value8 = 0;
    std::uint32_t printFigure1 = 0, printFigure2 = 0, printFigure3 = 0;
    std::uint32_t jobListGeneration = 0;
    std::uint32_t rippingJobId = 0, rippingPage = 0, rippingDone = 0;
    std::uint32_t storageFree = 0, storageTotal = 0;
    std::uint32_t secondStorageFree = 0, secondStorageTotal = 0;
    std::vector<ReplyTray> trays;

    [[nodiscard]] std::vector<std::uint32_t> List() const
    {
        std::vector<std::uint32_t> v = {pause, version, static_cast<std::uint32_t>(group.size())};
        v.insert(v.end(), group.begin(), group.end());
        for (std::uint32_t x :
             {copierType, stateWord, stateDetail, jobStorageFigure, value8, printFigure1, printFigure2,
              printFigure3, jobListGeneration, rippingJobId, rippingPage, rippingDone, storageFree,
              storageTotal, secondStorageFree, secondStorageTotal})
            v.push_back(x);
        v.push_back(static_cast<std::uint32_t>(trays.size()));
        for (const ReplyTray& t : trays)
            for (std::uint32_t x : {t.code, t.paper, t.loaded})
                v.push_back(x);
        return v;
    }
};

inline std::string HexList(const std::vector<std::uint32_t>& values)
{
    std::string s;
    for (std::size_t i = 0; i < values.size(); ++i) {
        char b[16];
        std::snprintf(b, sizeof b, "%s%X", i ? "," : "", values[i]);
        s += b;
    }
    return s;
}

// The datagram head before body; the length word counts head and body.
inline std::string Framed(const std::string& body)
{
    std::string r(12, '\0');
    r[0] = static_cast<char>(0xFF);
    r[1] = 'C';
    r[2] = 'A';
    r[3] = 'I';
    r[4] = 2;
    const std::size_t n = 12 + body.size();
    for (int i = 0; i < 4; ++i)
        r[8 + i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return r + body;
}

inline std::string ReplyBody(const std::string& list)
{
    return "%%BeginData\n" + list + "\n%%EndData";
}

inline std::string Reply(const ReplyValues& v)
{
    return Framed(ReplyBody(HexList(v.List())));
}

// A job table that answers what it was given and remembers the question.
class StubJobLookup : public IJobLookup
{
public:
    std::optional<RippingJobInfo> ripping;
    std::uint32_t rippingNumber = 0; // the job number the ripping job has
    std::optional<PrintingJobInfo> printing;
    mutable std::optional<std::uint32_t> askedNumber;

    [[nodiscard]] std::optional<RippingJobInfo> FindRippingJob(std::uint32_t jobNumber) const override
    {
        askedNumber = jobNumber;
        if (ripping && jobNumber == rippingNumber)
            return ripping;
        return std::nullopt;
    }
    [[nodiscard]] std::optional<PrintingJobInfo> FindPrintingJob() const override { return printing; }
};

} // namespace kestrel::test
