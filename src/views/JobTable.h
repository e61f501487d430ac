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

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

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
};

} // namespace kestrel
