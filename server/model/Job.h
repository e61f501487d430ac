// One job of the simulated server, from its arrival to its accounting
// record.
#pragma once

#include "TicketOptions.h"

#include <cstdint>
#include <string>

namespace tq80 {

// Queue codes as the job list carries them. The print queue may be 0 to 4;
// the console never lists code 0, so this server always uses 1.
inline constexpr int kPrintQueue = 1;
inline constexpr int kHoldQueue = 5;
inline constexpr int kFormQueue = 6; // stored forms: kept, never printed

// The console's error lookup leaves an error text of 127 characters or more
// empty, so a job's error text is cut to 126.
inline constexpr std::size_t kMaxErrorText = 126;

// State bits of the job list's first field. Exactly one of the six low bits
// names the state; kJobError marks a job that ended in error and keeps the
// bit of the step that failed (0x44: failed while ripping).
enum JobBits : std::uint16_t
{
    kJobSpooling = 0x01,
    kJobQueued = 0x02, // waiting in its queue; also ripped and waiting for the printer
    kJobRipping = 0x04,
    kJobPrinting = 0x08,
    kJobFinishing = 0x10, // last sheet out, finishing
    kJobStored = 0x20,    // a stored form (queue 6)
    kJobCompleted = 0x20, // the Job-State of a printed job in the accounting file
    kJobError = 0x40,
};

enum class JobPhase
{
    Spooling, // data arriving on the server's disk
    Queued,   // waiting in its queue (the hold and form queues stay here)
    Ripping,
    Ripped, // rasterised, waiting for the printer
    Printing,
    Finishing,
    Failed, // ended in error; stays listed until deleted, moved or reprinted
    Stored, // a stored form
};

struct SJob
{
    std::uint32_t number = 0;
    std::uint64_t seq = 0; // arrival order
    int queue = kPrintQueue;
    JobPhase phase = JobPhase::Spooling;
    std::uint16_t failedBits = 0; // state bit of the step that failed (with kJobError)

    std::int64_t spoolTime = 0; // server clock, seconds since 1970
    std::uint64_t size = 0;     // bytes of print data
    int pages = 1;              // pages of one copy: the job list's count

    std::string name;
    std::string owner;
    std::string creator;
    std::string creationDate;
    std::string errorText; // why it failed, at most kMaxErrorText characters
    std::string failAtRip; // data asks to fail while ripping, with this text
    std::string kind;      // what the data is: "PostScript", "PCL", "Text", "Form"

    CTicketOptions ticket;

    // Progress of the current step (simulated milliseconds left in it).
    double left = 0;
    int ripped = 0;             // pages ripped
    int sidesPrinted = 0;       // sides printed of pages * copies
    std::int64_t startTime = 0; // server clock when ripping began
    double runMs = 0;           // simulated time spent ripping and printing

    [[nodiscard]] std::uint16_t Flags() const
    {
        switch (phase) {
        case JobPhase::Spooling:
            return kJobSpooling;
        case JobPhase::Queued:
        case JobPhase::Ripped:
            return kJobQueued;
        case JobPhase::Ripping:
            return kJobRipping;
        case JobPhase::Printing:
            return kJobPrinting;
        case JobPhase::Finishing:
            return kJobFinishing;
        case JobPhase::Stored:
            return kJobStored;
        case JobPhase::Failed:
            return static_cast<std::uint16_t>(kJobError | failedBits);
        }
        return 0;
    }
    [[nodiscard]] int Copies() const
    {
        long c = ticket.Int("CP", 1);
        return c < 1 ? 1 : c > 999 ? 999 : static_cast<int>(c);
    }
    [[nodiscard]] bool Duplex() const { return ticket.Int("DU", 0) != 0; }
    [[nodiscard]] bool BlackOnly() const { return ticket.Int("CM", 0) == 1; }
    [[nodiscard]] int TotalSides() const { return pages * Copies(); }
};

} // namespace tq80
