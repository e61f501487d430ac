// The job table: the parsed form of the server's job list file (the print
// queue, the hold queue and the stored forms), 255 fixed-width job records
// of which at most 100 are filled, in file order. The job list poll parses
// every fetched list into it; the job list page shows slot i in row i, the
// copier status record asks it for the jobs being ripped and printed, and
// the reprint sheet reads the selected slot.
//
// Everything in a job line but the numbers is text from whoever printed the
// job (title, owner, creator): it is cut to its field and only ever shown.
#pragma once

#include "admin/DateTimeFormats.h"
#include "views/JobLookup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;
class CRightsTable;

// A text field of fixed width: at most N - 1 characters, longer texts cut.
template <std::size_t N> class FixedText
{
public:
    static constexpr std::size_t kMax = N - 1;

    void Assign(std::string_view text)
    {
        mLength = static_cast<std::uint8_t>(text.size() < kMax ? text.size() : kMax);
        for (std::size_t i = 0; i < mLength; ++i)
            mChars[i] = text[i];
    }
    void Clear() { mLength = 0; }
    [[nodiscard]] std::string_view View() const { return {mChars.data(), mLength}; }
    [[nodiscard]] bool Empty() const { return mLength == 0; }

private:
    static_assert(N >= 1 && N <= 256);
    std::array<char, kMax> mChars{};
    std::uint8_t mLength = 0;
};

// State bits of a job line's first field.
inline constexpr std::uint16_t kJobSlotInUse = 0x8000;
inline constexpr std::uint16_t kJobBitError = 0x40;
inline constexpr std::uint16_t kJobBitRipMark = 0x80;

// Queue codes: 0-4 the print queue, 5 the hold queue, 6 the stored forms.
inline constexpr std::uint16_t kQueueLastPrint = 4;
inline constexpr std::uint16_t kQueueHold = 5;
inline constexpr std::uint16_t kQueueStored = 6;

struct JobRecord
{
    std::uint16_t flags = 0; // kJobSlotInUse, then the state bits as the server sends them
    std::uint16_t queue = 0; // a line with queue 0 is never kept
    std::uint32_t jobNumber = 0;
    FixedText<16> dateText;       // the time stamp's date in the console date format
    FixedText<16> timeText;       // and its time of day in the console time format
    std::uint32_t count = 0;      // pages; also the total of the ripping progress
    FixedText<64> text6;          // the job's creator (the application that printed it)
    FixedText<64> owner;          // leading blanks removed
    FixedText<64> text8;          // what the data is; not shown
    FixedText<64> name;           // the job's title
    std::uint32_t actionMask = 0; // kJobAction* bits, set by JobAccess

    [[nodiscard]] bool InUse() const { return (flags & kJobSlotInUse) != 0; }
    void Clear();
};

// 6 for bit 0x20, else 5 for 0x10, 4 for 0x08, 3 for 0x04, 2 for 0x02, 1 for
// 0x01 (tested in that order); with none of them set, the state bits as
// they are (0, or above 7 for a job with only 0x40 or 0x80).
[[nodiscard]] unsigned JobStateIndex(std::uint16_t flags);

// What the reading of a job list needs besides the data: the rights that
// decide which jobs are listed and what may be done with them, and the
// formats the time stamps are written in.
struct JobListContext
{
    const CRightsTable& rights;
    std::int32_t accessLevel;
    std::string_view consoleUser;
    const ConsoleDateTimeFormats& formats;
};

class CJobTable : public IJobLookup
{
public:
    static constexpr std::size_t kSlots = 255;
    static constexpr std::size_t kMaxJobs = 100;
    static constexpr std::size_t kStateNames = 9; // name 8 marks a job with an error

    // The nine state names are [JobDetails] 60 to 68.
    explicit CJobTable(const CMessageCatalog& catalog);
    // The same from the names themselves.
    explicit CJobTable(const std::array<std::string, kStateNames>& stateNames);

    // Rebuilds all slots from a fetched job list: the lines after the one
    // holding "%%BeginData" (or, without it, after the file's first line
    // feed), one per job,
    //   flags,queue,number,time,"text",count,"text6","owner","text8","name"
    // each ending in a line feed and every line after the first kept job led
    // by one more character. A line is kept when its queue is not 0 and
    // JobAccess lists it; at most 100 are kept. A line that breaks off before
    // its last separator ends the reading (no complete line can follow it).
    void Parse(std::string_view data, const JobListContext& context);
    // Clears every slot.
    void Reset();

    [[nodiscard]] const JobRecord& Slot(std::size_t index) const { return mSlots[index]; }
    // The used slots counted from slot 0 up to the first whose flags are 0.
    [[nodiscard]] std::size_t UsedCount() const;
    // The index of the first used slot with this job number.
    [[nodiscard]] std::optional<std::size_t> FindUsedSlot(std::uint32_t jobNumber) const;
    // The actionMask of the first slot (used or not) with this job number, else 0.
    [[nodiscard]] std::uint32_t FindActionMask(std::uint32_t jobNumber) const;
    [[nodiscard]] std::string_view StateName(std::size_t index) const;

    // IJobLookup
    [[nodiscard]] std::optional<RippingJobInfo> FindRippingJob(std::uint32_t jobNumber) const override;
    [[nodiscard]] std::optional<PrintingJobInfo> FindPrintingJob() const override;

private:
    std::array<JobRecord, kSlots> mSlots{};
    std::array<std::string, kStateNames> mStateNames;
};

// The texts the job list page puts beside the table's own: its two tables of
// state names (16-character slots: [JobDetails] 0-7, and 8-15 for jobs that
// ended in error), the queue names ([JobDetails] 50 + queue code, 0 to 6)
// and the name shown for a job without one ([JobDetails] 17).
struct JobListTexts
{
    std::array<FixedText<16>, 8> stateNames;
    std::array<FixedText<16>, 8> errorStateNames;
    std::array<std::string, 7> queueNames;
    std::string noName;

    [[nodiscard]] static JobListTexts FromCatalog(const CMessageCatalog& catalog);
};

// The eight cell texts of a job list row, by column: name, queue, state,
// date, time, count, owner, creator. Each without leading blanks and at most
// 255 characters. A state index above 7 shows the last name of its table.
inline constexpr std::size_t kJobListColumns = 8;
using JobRowTexts = std::array<std::string, kJobListColumns>;
[[nodiscard]] JobRowTexts JobRowCells(const JobRecord& job, const JobListTexts& texts);
// The same into an existing row (no allocation once the strings have grown).
void FillJobRowCells(const JobRecord& job, const JobListTexts& texts, JobRowTexts& cells);

} // namespace kestrel
