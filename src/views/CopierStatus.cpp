// The copier status record (see CopierStatus.h).
#include "views/CopierStatus.h"

#include "base/AsciiText.h"
#include "base/CatalogEntries.h"
#include "base/CheckedFormat.h"

#include <algorithm>
#include <limits>

namespace kestrel {

namespace {

constexpr std::string_view kBeginMarker = "%%BeginData";
constexpr std::string_view kEndMarker = "%%EndData";

// The whole state words that stand for the server itself rather than a copier
// state, in the order of their catalog texts.
constexpr std::array<std::uint32_t, 4> kSpecialStateWords = {0x8000, 0x8088, 0x8001, 0x8002};

// Shown for a paper or tray code when the catalog has no text for it at all.
constexpr const char* kAnyPaper = "any paper";
constexpr const char* kAnyTray = "any tray";

bool IsSeparator(char c)
{
    return c == ',' || c == '.' || c == '\n' || c == '\r';
}

std::string Cut(std::string text)
{
    if (text.size() > kMaxSlotText)
        text.resize(kMaxSlotText);
    return text;
}

std::string DecimalOrEmpty(std::uint32_t value)
{
    return value == 0 ? std::string() : std::to_string(value);
}

std::string UsedOfTotal(std::uint32_t total, std::uint32_t free)
{
    // Unsigned on purpose: a free figure above the total is the server's
    // mistake and shows as such rather than as a negative number.
    return GroupedNumber(total - free) + " / " + GroupedNumber(total);
}

} // namespace

std::string GroupedNumber(std::uint32_t value)
{
    const std::string digits = std::to_string(value);
    std::string out;
    out.reserve(digits.size() + digits.size() / 3);
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            out += ',';
        out += digits[i];
    }
    return out;
}

CCopierStatus::CCopierStatus(const CMessageCatalog& catalog) : mCatalog(catalog)
{
    Reset();
}

void CCopierStatus::Reset()
{
    mValues.fill(0);
    for (std::string& t : mTexts)
        t.clear();
    mRippingJobCount = 0;
    fetchedJobListGeneration = -1;
    mIsReset = true;
}

std::uint32_t CCopierStatus::ReadHexValue(std::string_view token, std::uint32_t previous)
{
    std::size_t i = 0;
    while (i < token.size() && IsAsciiSpace(token[i]))
        ++i;
    const AsciiInteger n = ScanAsciiInteger(token.substr(i), 16);
    if (n.length == 0)
        return previous;
    // As the library's strtoul: an overflow gives the largest value whatever
    // the sign; otherwise a minus sign negates in unsigned arithmetic.
    const std::uint64_t value = n.overflow   ? std::numeric_limits<std::uint64_t>::max()
                                : n.negative ? 0 - n.magnitude
                                             : n.magnitude;
    return static_cast<std::uint32_t>(value);
}

bool CCopierStatus::Parse(const unsigned char* data, std::size_t length, const IJobLookup& jobs,
                          std::string_view serverIdentity)
{
    // The status buffer holds 512 bytes: a longer length is no reply at all.
    if (data == nullptr || length > kMaxStatusReply)
        length = 0;
    if (length == 0) {
        // One empty reply after a good one clears the display; a second in
        // a row means the server has nothing to say.
        const bool result = !mIsReset;
        Reset();
        return result;
    }
    mIsReset = false;

    std::array<char, kMaxStatusReply> copy{};
    for (std::size_t i = 0; i < length; ++i)
        copy[i] = data[i] == 0 ? ' ' : static_cast<char>(data[i]);
    std::string_view text(copy.data(), length);

    const std::size_t end = text.find(kEndMarker);
    if (end == std::string_view::npos) {
        Reset();
        return false;
    }
    text = text.substr(0, end + kEndMarker.size());
    const std::size_t begin = text.find(kBeginMarker);
    if (begin == std::string_view::npos) {
        Reset();
        return false;
    }
    // The rest of the marker line is ignored.
    const std::size_t lineFeed = text.find('\n', begin + kBeginMarker.size());
    std::size_t pos = lineFeed == std::string_view::npos ? text.size() : lineFeed + 1;

    bool result = true;
    std::uint32_t previous = 0; // what a first token without a digit reads as
    std::size_t p = 0;          // the position counter of the value list
    std::uint32_t groupLeft = 0;
    std::uint32_t traysLeft = 0;
    std::size_t tray = 0;
    bool reading = true;
    while (reading) {
        while (pos < text.size() && IsSeparator(text[pos]))
            ++pos;
        const std::size_t start = pos;
        while (pos < text.size() && !IsSeparator(text[pos]))
            ++pos;
        const std::size_t tokenLength = pos - start;
        if (tokenLength == 0 || tokenLength >= kMaxStatusToken)
            break;
        const std::uint32_t v = ReadHexValue(text.substr(start, tokenLength), previous);
        previous = v;

        switch (p) {
        case kValPauseBits:
            mValues[kValPauseBits] = v & 0x0C;
            p = kValFormatVersion;
            break;
        case kValFormatVersion:
            mValues[kValFormatVersion] = v;
            if (v != kStatusFormatVersion) {
                Reset();
                result = false;
                reading = false;
            } else {
                p = kValGroupCount;
            }
            break;
        case kValGroupCount:
            mValues[kValGroupCount] = v;
            groupLeft = v;
            p = kValGroupValue;
            break;
        case kValGroupValue:
            // The token that brings the countdown to 0 is the group's value;
            // a count of 0 wraps and so takes every remaining token.
            if (--groupLeft == 0) {
                mValues[kValGroupValue] = v;
                p = kValCopierType;
            }
            break;
        case kValCopierType:
            mValues[kValCopierType] = v & 0x0F;
            p = kValStateWord;
            break;
        case kValTrayCount:
            // The tray table holds eight trays; the trays of a longer list
            // beyond them are not read.
            mValues[kValTrayCount] = std::min<std::uint32_t>(v, kMaxTrays);
            traysLeft = mValues[kValTrayCount];
            tray = 0;
            p = kValTrayCount + 1;
            break;
        case kValTrayCount + 1:
            if (traysLeft == 0) {
                reading = false;
                break;
            }
            mTrayCode[tray] = v;
            p = kValTrayCount + 2;
            break;
        case kValTrayCount + 2:
            mTrayPaper[tray] = v;
            p = kValTrayCount + 3;
            break;
        case kValTrayCount + 3:
            mTrayLoaded[tray] = v;
            ++tray;
            --traysLeft;
            p = kValTrayCount + 1;
            break;
        default: // stateWord .. secondStorageTotal, as sent
            mValues[p] = v;
            ++p;
            break;
        }
    }
    BuildTexts(jobs, serverIdentity);
    return result;
}

void CCopierStatus::BuildTexts(const IJobLookup& jobs, std::string_view serverIdentity)
{
    if (stateWord() == 0x2500)
        mTexts[kSlotPause] = Catalog(kPauseNotAvailable);
    else
        mTexts[kSlotPause] = Catalog(kPauseTexts.At(static_cast<int>(pauseBits() / 4)));
    mTexts[kSlotState] = StateText(stateWord());
    mTexts[kSlotModel] = Catalog(kCopierTypeNames.At(static_cast<int>(copierType())));
    mTexts[kSlotJobStorage] = std::to_string(jobStorageFigure());
    mTexts[kSlotPrintFigure1] = DecimalOrEmpty(printFigure1());
    mTexts[kSlotPrintFigure2] = DecimalOrEmpty(printFigure2());
    mTexts[kSlotPrintFigure3] = DecimalOrEmpty(printFigure3());
    mTexts[kSlotServer] = std::string(serverIdentity);

    mRippingJobCount = 0;
    mTexts[kSlotRippingName].clear();
    if (auto ripping = jobs.FindRippingJob(rippingJobId())) {
        mTexts[kSlotRippingName] = ripping->name;
        mRippingJobCount = ripping->count;
    }

    mTexts[kSlotPrintingName].clear();
    mTexts[kSlotPrintingState].clear();
    if (auto printing = jobs.FindPrintingJob()) {
        mTexts[kSlotPrintingName] = printing->name;
        mTexts[kSlotPrintingState] = printing->stateName;
    }

    mTexts[kSlotRippingPage].clear();
    mTexts[kSlotRippingProgress].clear();
    if (!mTexts[kSlotRippingName].empty()) {
        mTexts[kSlotRippingPage] = "Page " + std::to_string(rippingPage());
        mTexts[kSlotRippingProgress] = GroupedNumber(rippingDone()) + " / " + GroupedNumber(mRippingJobCount);
    }
    mTexts[kSlotStorage] = UsedOfTotal(storageTotal(), storageFree());
    mTexts[kSlotSecondStorage] = UsedOfTotal(secondStorageTotal(), secondStorageFree());

    for (std::string& t : mTexts)
        t = Cut(std::move(t));
}

std::string CCopierStatus::StateText(std::uint32_t stateWord) const
{
    const std::uint32_t word = stateWord & 0xFFFF;
    for (std::size_t i = 0; i < kSpecialStateWords.size(); ++i)
        if (word == kSpecialStateWords[i])
            return Catalog(kCsSpecialStates.At(static_cast<int>(i)));

    const std::uint32_t code = (word & 0x7F00) / 256;
    if (code == 0x00)
        return Catalog(kCsIdle);
    if (code >= kCsBusyFirstCode && code < kCsBusyFirstCode + kCsBusyStates.Count())
        return Catalog(kCsBusyStates.At(static_cast<int>(code - kCsBusyFirstCode)));
    if (code >= kCsOfflineFirstCode && code < kCsOfflineFirstCode + kCsOfflineStates.Count())
        return Catalog(kCsOfflineStates.At(static_cast<int>(code - kCsOfflineFirstCode)));
    if (code >= kCsErrorFirstCode && code < kCsErrorFirstCode + kCsErrorStates.Count())
        return Catalog(kCsErrorStates.At(static_cast<int>(code - kCsErrorFirstCode)));
    if (code == 0x37 || code == 0x38) {
        // Paper or tray missing: the paper code in bits 0-3, the tray code in
        // bits 4-7. A name the catalog lacks altogether is replaced.
        auto named = [this](const CatalogRange& list, std::uint32_t c, const char* fallback) {
            const CatalogEntry e = list.At(static_cast<int>(c <= 15 ? c : 0));
            const char* t = mCatalog.Loaded() ? mCatalog.GetText(e.section, e.entry) : nullptr;
            return std::string(t ? t : fallback);
        };
        return FormatChecked(Catalog(kCsPaperMissingFormat),
                             {named(kPaperSizeNames, word & 0x0F, kAnyPaper),
                              named(kTrayNames, (word & 0xF0) / 16, kAnyTray)});
    }
    if (code == 0x39) {
        if (stateDetail() == 2)
            return Catalog(kCsNoUserId);
        return FormatChecked(Catalog(kCsCheckMachineFormat), {stateDetail()});
    }
    if (code >= kCsCounterFirstCode && code < kCsCounterFirstCode + kCsCounterStates.Count())
        return Catalog(kCsCounterStates.At(static_cast<int>(code - kCsCounterFirstCode)));
    return FormatChecked(Catalog(kCsUnknownStateFormat), {word});
}

std::string CCopierStatus::TrayName(std::uint32_t code) const
{
    // The tray list holds the codes 0-15 in order, so a code's position is
    // the code itself; a code outside the list names item 0.
    return Catalog(
        kTrayNames.At(static_cast<int>(code < static_cast<std::uint32_t>(kTrayNames.Count()) ? code : 0)));
}

std::string CCopierStatus::PaperName(std::uint32_t code) const
{
    return Catalog(kPaperSizeNames.At(
        static_cast<int>(code < static_cast<std::uint32_t>(kPaperSizeNames.Count()) ? code : 0)));
}

std::string CCopierStatus::Catalog(const CatalogEntry& entry) const
{
    return CatalogText(mCatalog, entry);
}

} // namespace kestrel
