// What core asks of the platform to print raw data: one job at a time on a
// named printer, its bytes handed over block by block and passed to the
// device untouched. The production adapter talks to the CUPS scheduler
// (platform/CupsRawSpooler); tests hand in doubles.
//
// Every call returns within a bounded time, even when the scheduler is slow
// or has stopped answering: a call that cannot complete in time fails, and
// LastError says why.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace kestrel {

// Why the last call failed: the system's code (0 when it gave none) and its
// own words (outside text: shown, never used as a format).
struct SpoolError
{
    int code = 0;
    std::string text;
};

enum class SpoolStartResult
{
    Started,
    PrinterUnavailable, // no scheduler, or it does not know the printer
    JobRefused,         // the printer is there but would not take the job
};

class IRawSpooler
{
public:
    virtual ~IRawSpooler() = default;

    // Opens a raw job named title on printer (a job still open is cancelled
    // first).
    [[nodiscard]] virtual SpoolStartResult StartJob(std::string_view printer, std::string_view title) = 0;
    // Whether the open job can take a block now without waiting for the
    // scheduler; true when there is no job (the write then fails at once).
    [[nodiscard]] virtual bool ReadyForData() = 0;
    // Hands a block of the job's data over; false when it was not taken
    // (the job is then of no further use: cancel it).
    [[nodiscard]] virtual bool WriteData(const char* data, std::size_t length) = 0;
    // Ends the job's data and closes it; false when the scheduler did not
    // accept the job.
    [[nodiscard]] virtual bool FinishJob() = 0;
    // Drops the open job, if any, so nothing of it prints.
    virtual void CancelJob() = 0;
    [[nodiscard]] virtual SpoolError LastError() const = 0;
};

} // namespace kestrel
