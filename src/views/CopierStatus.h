// The copier status record: the parsed form of the server's status reply (21
// values, the tray table) and the fifteen display texts built from it. The
// status poll hands every reply to Parse; the status page, the frame's title
// and panes, the job list poll (the job-list generation), the job actions and
// the calibration wizard (the trays) read it.
#pragma once

#include "base/MessageCatalog.h"
#include "views/JobLookup.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

struct CatalogEntry;

// Positions of the numeric values, in the order the reply carries them.
enum StatusValueIndex : std::size_t
{
    kValPauseBits = 0,
    kValFormatVersion,
    kValGroupCount,
    kValGroupValue,
    kValCopierType,
    kValStateWord,
    kValStateDetail,
    kValJobStorageFigure,
    kValValue8,
    kValPrintFigure1,
    kValPrintFigure2,
    kValPrintFigure3,
    kValJobListGeneration,
    kValRippingJobId,
    kValRippingPage,
    kValRippingDone,
    kValStorageFree,
    kValStorageTotal,
    kValSecondStorageFree,
    kValSecondStorageTotal,
    kValTrayCount,
    kStatusValueCount // 21
};

// The text slots BuildTexts fills.
enum StatusTextSlot : std::size_t
{
    kSlotPause = 0,    // pause text
    kSlotState,        // StateText(stateWord)
    kSlotModel,        // copier model name
    kSlotJobStorage,   // jobStorageFigure in decimal
    kSlotPrintFigure1, // 4, 5, 6: the figures of the job being printed, empty for 0
    kSlotPrintFigure2,
    kSlotPrintFigure3,
    kSlotServer,          // the server identity text
    kSlotRippingName,     // name of the job being ripped
    kSlotPrintingName,    // name of the job being printed
    kSlotPrintingState,   // state name of the job being printed
    kSlotRippingPage,     // "Page n"
    kSlotRippingProgress, // "done / count", grouped
    kSlotStorage,         // "used / total", grouped
    kSlotSecondStorage,   // the same for the second kind of storage
    kStatusTextSlotCount  // 15
};

inline constexpr std::uint32_t kStatusFormatVersion = 5;
inline constexpr std::size_t kMaxTrays = 8;
// The largest reply the console reads; a longer length counts as an empty reply.
inline constexpr std::size_t kMaxStatusReply = 512;
// A token this long or longer ends the value list.
inline constexpr std::size_t kMaxStatusToken = 64;
// Text slots hold at most this many characters.
inline constexpr std::size_t kMaxSlotText = 255;

// "1,234,567": unsigned decimal with a comma every three digits from the right.
[[nodiscard]] std::string GroupedNumber(std::uint32_t value);

class CCopierStatus
{
public:
    // Created reset. The catalog supplies every text; it must outlive the record.
    explicit CCopierStatus(const CMessageCatalog& catalog);

    // All values 0, texts empty, fetchedJobListGeneration -1, IsReset() true.
    // The tray table keeps its contents (with trayCount 0 nobody reads it).
    void Reset();

    // Reads one status reply of length bytes. An empty reply is accepted
    // once after a good one (it clears the record) and fails the second
    // time in a row; a reply without its markers or with another format
    // version resets the record and fails. Every parse that reaches the
    // value list ends with BuildTexts(jobs, serverIdentity).
    //
    // Limits on what the server sends: a length above 512 is read as an
    // empty reply; a token of 64 characters or more ends the value list
    // (the values read so far stand); a tray count above 8 is held to 8 and
    // the values after the eighth tray are not read; a copier type of 15 is
    // kept (its name is [CopierTypes] 16, its picture the emblem).
    [[nodiscard]] bool Parse(const unsigned char* data, std::size_t length, const IJobLookup& jobs,
                             std::string_view serverIdentity);

    // Fills the fifteen text slots from the values. The job table supplies
    // the ripping and printing jobs; serverIdentity is slot 7 as it stands
    // (empty while no server is recorded).
    void BuildTexts(const IJobLookup& jobs, std::string_view serverIdentity);

    // The state text of a state word (its low 16 bits): a special word, or
    // the text of its state code; paper and tray codes and the state detail
    // fill in where the state needs them.
    [[nodiscard]] std::string StateText(std::uint32_t stateWord) const;
    // [CD_TrayNames] / [CD_PaperSizes] of a code 0-15; any other code names item 0.
    [[nodiscard]] std::string TrayName(std::uint32_t code) const;
    [[nodiscard]] std::string PaperName(std::uint32_t code) const;

    // One token of the value list read as the C library's "%lx" reads it
    // (white space, a sign, an optional 0x, hex digits; an overflow gives
    // the largest value), kept in 32 bits; previous when no digit is there.
    [[nodiscard]] static std::uint32_t ReadHexValue(std::string_view token, std::uint32_t previous);

    // The numeric values.
    [[nodiscard]] std::uint32_t Value(StatusValueIndex i) const { return mValues[i]; }
    [[nodiscard]] std::uint32_t pauseBits() const { return mValues[kValPauseBits]; }
    [[nodiscard]] std::uint32_t formatVersion() const { return mValues[kValFormatVersion]; }
    [[nodiscard]] std::uint32_t groupCount() const { return mValues[kValGroupCount]; }
    [[nodiscard]] std::uint32_t groupValue() const { return mValues[kValGroupValue]; }
    [[nodiscard]] std::uint32_t copierType() const { return mValues[kValCopierType]; }
    [[nodiscard]] std::uint32_t stateWord() const { return mValues[kValStateWord]; }
    [[nodiscard]] std::uint32_t stateDetail() const { return mValues[kValStateDetail]; }
    [[nodiscard]] std::uint32_t jobStorageFigure() const { return mValues[kValJobStorageFigure]; }
    [[nodiscard]] std::uint32_t value8() const { return mValues[kValValue8]; }
    [[nodiscard]] std::uint32_t printFigure1() const { return mValues[kValPrintFigure1]; }
    [[nodiscard]] std::uint32_t printFigure2() const { return mValues[kValPrintFigure2]; }
    [[nodiscard]] std::uint32_t printFigure3() const { return mValues[kValPrintFigure3]; }
    [[nodiscard]] std::uint32_t jobListGeneration() const { return mValues[kValJobListGeneration]; }
    [[nodiscard]] std::uint32_t rippingJobId() const { return mValues[kValRippingJobId]; }
    [[nodiscard]] std::uint32_t rippingPage() const { return mValues[kValRippingPage]; }
    [[nodiscard]] std::uint32_t rippingDone() const { return mValues[kValRippingDone]; }
    [[nodiscard]] std::uint32_t storageFree() const { return mValues[kValStorageFree]; }
    [[nodiscard]] std::uint32_t storageTotal() const { return mValues[kValStorageTotal]; }
    [[nodiscard]] std::uint32_t secondStorageFree() const { return mValues[kValSecondStorageFree]; }
    [[nodiscard]] std::uint32_t secondStorageTotal() const { return mValues[kValSecondStorageTotal]; }
    // At most kMaxTrays.
    [[nodiscard]] std::uint32_t trayCount() const { return mValues[kValTrayCount]; }

    // Tray i (i < kMaxTrays; entries at trayCount and above are stale).
    [[nodiscard]] std::uint32_t trayCode(std::size_t i) const { return i < kMaxTrays ? mTrayCode[i] : 0; }
    [[nodiscard]] std::uint32_t trayPaper(std::size_t i) const { return i < kMaxTrays ? mTrayPaper[i] : 0; }
    [[nodiscard]] std::uint32_t trayLoaded(std::size_t i) const { return i < kMaxTrays ? mTrayLoaded[i] : 0; }

    [[nodiscard]] const std::string& Text(StatusTextSlot slot) const { return mTexts[slot]; }
    // The ripping job's count as BuildTexts found it (0 when there is none):
    // the total of the ripping progress.
    [[nodiscard]] std::uint32_t RippingJobCount() const { return mRippingJobCount; }

    [[nodiscard]] bool IsReset() const { return mIsReset; }

    // The job-list generation of the list last fetched; -1 asks for a fetch
    // at the next opportunity (the polls, the administration commands and a
    // change of access level set it).
    std::int32_t fetchedJobListGeneration = -1;

private:
    [[nodiscard]] std::string Catalog(const CatalogEntry& entry) const;

    const CMessageCatalog& mCatalog;
    std::array<std::uint32_t, kStatusValueCount> mValues{};
    std::array<std::uint32_t, kMaxTrays> mTrayCode{};
    std::array<std::uint32_t, kMaxTrays> mTrayPaper{};
    std::array<std::uint32_t, kMaxTrays> mTrayLoaded{};
    std::array<std::string, kStatusTextSlotCount> mTexts;
    std::uint32_t mRippingJobCount = 0;
    bool mIsReset = true;
};

} // namespace kestrel
