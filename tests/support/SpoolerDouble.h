// A raw spooler double: it keeps every job it was given (printer, title,
// data, how it ended) and fails where a test tells it to.
#pragma once

#include "base/RawSpooler.h"

#include <optional>
#include <string>
#include <vector>

namespace kestrel::test {

// The spooler as the engine sees it: it keeps every job, and fails where told.
class SpoolerDouble final : public IRawSpooler
{
public:
    struct Job
    {
        std::string printer, title, data;
        bool finished = false, cancelled = false;
    };

    SpoolStartResult StartJob(std::string_view printer, std::string_view title) override
    {
        if (startResult != SpoolStartResult::Started) {
            error = {1030, "The printer or class does not exist."};
            return startResult;
        }
        jobs.push_back({std::string(printer), std::string(title), {}});
        open = true;
        return SpoolStartResult::Started;
    }
    bool ReadyForData() override { return ready; }
    bool WriteData(const char* data, std::size_t length) override
    {
        ++writes;
        if (!open || (failWriteAt && writes == *failWriteAt)) {
            error = {0x0500, "client-error"};
            return false;
        }
        jobs.back().data.append(data, length);
        return true;
    }
    bool FinishJob() override
    {
        if (!open)
            return false;
        open = false;
        if (failFinish) {
            error = {0x0507, "Job not accepted"};
            return false;
        }
        jobs.back().finished = true;
        return true;
    }
    void CancelJob() override
    {
        if (open)
            jobs.back().cancelled = true;
        open = false;
    }
    SpoolError LastError() const override { return error; }

    std::vector<Job> jobs;
    SpoolStartResult startResult = SpoolStartResult::Started;
    std::optional<int> failWriteAt; // the nth WriteData call of the double fails
    bool failFinish = false;
    bool ready = true;
    bool open = false;
    int writes = 0;
    SpoolError error;
};

} // namespace kestrel::test
