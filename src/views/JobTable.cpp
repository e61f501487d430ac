// The job table: reading the job list file into fixed-width records, the
// lookups of the copier status page and the job list page's cell texts (see
// JobTable.h).
#include "views/JobTable.h"

#include "admin/Rights.h"
#include "views/JobAccess.h"
#include "base/AsciiText.h"
#include "base/CatalogEntries.h"
#include "base/MessageCatalog.h"

#include <algorithm>
#include <cstdio>
#include <limits>

namespace kestrel {

namespace {

constexpr std::string_view kBeginData = "%%BeginData";
constexpr std::size_t kMaxFieldText = 63;
constexpr std::size_t kMaxNumberText = 255;
constexpr std::size_t kMaxCellText = 255;
// The reading stops once no more than this many bytes are left: no job line
// is that short.
constexpr long kMinLineRest = 20;

std::string_view WithoutLeadingBlanks(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(' ');
    return first == std::string_view::npos ? std::string_view() : text.substr(first);
}

// A number as "%ld" reads it: white space, an optional sign, decimal digits.
// No digit reads as 0; a number beyond 64 bits is held at the largest.
std::int64_t ReadLong(std::string_view s)
{
    std::size_t p = 0;
    while (p < s.size() && IsAsciiSpace(s[p]))
        ++p;
    const AsciiInteger n = ScanAsciiInteger(s.substr(p), 10);
    // The smallest 64-bit number is one further from zero than the largest.
    const std::uint64_t limit =
        static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (n.negative ? 1 : 0);
    const std::uint64_t value = std::min(n.magnitude, limit);
    return n.negative ? static_cast<std::int64_t>(0 - value) : static_cast<std::int64_t>(value);
}

// Reads the fields of one job line from p on. Every search stays within the
// data; a separator that is not there leaves the line incomplete (false).
class CLineReader
{
public:
    CLineReader(std::string_view data, std::size_t p) : mData(data), mPos(p) {}

    [[nodiscard]] std::size_t Pos() const { return mPos; }

    // A numeric field: the text up to the next comma.
    [[nodiscard]] bool Number(std::int64_t& value, bool skipOne)
    {
        if (skipOne)
            ++mPos;
        const std::size_t comma = Find(',');
        if (comma == std::string_view::npos)
            return false;
        value = ReadLong(mData.substr(mPos, std::min(comma - mPos, kMaxNumberText)));
        mPos = comma + 1;
        return true;
    }
    // A quoted field: over the opening quote, the text up to the next
    // double quote, then over the quote and the comma after it.
    [[nodiscard]] bool Quoted(std::string_view& text)
    {
        ++mPos;
        const std::size_t quote = Find('"');
        if (quote == std::string_view::npos)
            return false;
        text = mData.substr(mPos, quote - mPos);
        mPos = quote + 2;
        return true;
    }
    // The last field: over the opening quote, the text up to the character
    // before the next line feed (the closing quote), then over the line feed.
    [[nodiscard]] bool Last(std::string_view& text)
    {
        ++mPos;
        const std::size_t lf = Find('\n');
        if (lf == std::string_view::npos)
            return false;
        text = lf > mPos ? mData.substr(mPos, lf - 1 - mPos) : std::string_view();
        mPos = lf + 1;
        return true;
    }

private:
    [[nodiscard]] std::size_t Find(char c) const
    {
        return mPos < mData.size() ? mData.find(c, mPos) : std::string_view::npos;
    }

    std::string_view mData;
    std::size_t mPos;
};

// One job line into slot; false when the line breaks off.
bool ReadJobLine(CLineReader& in, bool skipOne, JobRecord& slot, const ConsoleDateTimeFormats& formats)
{
    std::int64_t flags = 0, queue = 0, number = 0, stamp = 0, count = 0;
    std::string_view dropped, text6, owner, text8, name;
    if (!in.Number(flags, skipOne) || !in.Number(queue, false) || !in.Number(number, false) ||
        !in.Number(stamp, false) || !in.Quoted(dropped) || !in.Number(count, false) || !in.Quoted(text6) ||
        !in.Quoted(owner) || !in.Quoted(text8) || !in.Last(name))
        return false;
    slot.flags = static_cast<std::uint16_t>(static_cast<std::uint64_t>(flags) | kJobSlotInUse);
    slot.queue = static_cast<std::uint16_t>(static_cast<std::uint64_t>(queue));
    slot.jobNumber = static_cast<std::uint32_t>(static_cast<std::uint64_t>(number));
    const auto when = static_cast<std::time_t>(stamp);
    slot.dateText.Assign(FormatConsoleDate(formats, when));
    slot.timeText.Assign(FormatConsoleTime(formats, when));
    slot.count = static_cast<std::uint32_t>(static_cast<std::uint64_t>(count));
    slot.text6.Assign(text6);
    // Cut to the field first, then the blanks go: as the record always held it.
    slot.owner.Assign(WithoutLeadingBlanks(owner.substr(0, kMaxFieldText)));
    slot.text8.Assign(text8);
    slot.name.Assign(name);
    return true;
}

void SetCell(std::string& cell, std::string_view text)
{
    text = WithoutLeadingBlanks(text);
    cell.assign(text.substr(0, kMaxCellText));
}

} // namespace

void JobRecord::Clear()
{
    flags = 0;
    queue = 0;
    jobNumber = 0;
    dateText.Clear();
    timeText.Clear();
    count = 0;
    text6.Clear();
    owner.Clear();
    text8.Clear();
    name.Clear();
    actionMask = 0;
}

unsigned JobStateIndex(std::uint16_t flags)
{
    if (flags & 0x20)
        return 6;
    if (flags & 0x10)
        return 5;
    if (flags & 0x08)
        return 4;
    if (flags & 0x04)
        return 3;
    if (flags & 0x02)
        return 2;
    if (flags & 0x01)
        return 1;
    return flags & ~kJobSlotInUse;
}

CJobTable::CJobTable(const CMessageCatalog& catalog)
{
    for (std::size_t i = 0; i < kStateNames; ++i) {
        const CatalogEntry e = kJobTableStateNames.At(static_cast<int>(i));
        mStateNames[i] = CatalogText(catalog, e);
    }
}

CJobTable::CJobTable(const std::array<std::string, kStateNames>& stateNames) : mStateNames(stateNames) {}

void CJobTable::Reset()
{
    for (JobRecord& slot : mSlots)
        slot.Clear();
}

void CJobTable::Parse(std::string_view data, const JobListContext& context)
{
    Reset();
    const long length = static_cast<long>(data.size());
    // The marker is looked for from the second byte on, and a search that
    // finds nothing gives position 0: without a marker the jobs start after
    // the file's first line feed.
    std::size_t marker = data.find(kBeginData, 1);
    if (marker == std::string_view::npos)
        marker = 0;
    std::size_t lineEnd = data.find('\n', marker + 1);
    if (lineEnd == std::string_view::npos)
        lineEnd = 0;
    if (length - static_cast<long>(lineEnd) - 1 <= kMinLineRest)
        return;

    const JobRights rights = JobRights::Of(context.rights, context.accessLevel);
    CLineReader in(data, lineEnd + 1);
    std::size_t kept = 0;
    while (kept < kMaxJobs) {
        JobRecord& slot = mSlots[kept];
        // Every line after the first kept job is led by one more character.
        if (!ReadJobLine(in, kept > 0, slot, context.formats)) {
            // Every later line would need a separator this one lacked.
            slot.Clear();
            break;
        }
        if (slot.queue != 0 && JobAccess(slot, rights, context.consoleUser))
            ++kept;
        else
            slot.Clear();
        if (length - static_cast<long>(in.Pos()) <= kMinLineRest)
            break;
    }
}

std::size_t CJobTable::UsedCount() const
{
    std::size_t n = 0;
    while (n < kSlots && mSlots[n].flags != 0)
        ++n;
    return n;
}

std::optional<std::size_t> CJobTable::FindUsedSlot(std::uint32_t jobNumber) const
{
    for (std::size_t i = 0; i < kSlots; ++i)
        if (mSlots[i].InUse() && mSlots[i].jobNumber == jobNumber)
            return i;
    return std::nullopt;
}

std::uint32_t CJobTable::FindActionMask(std::uint32_t jobNumber) const
{
    for (const JobRecord& slot : mSlots)
        if (slot.jobNumber == jobNumber)
            return slot.actionMask;
    return 0;
}

std::string_view CJobTable::StateName(std::size_t index) const
{
    return index < kStateNames ? std::string_view(mStateNames[index]) : std::string_view();
}

std::optional<RippingJobInfo> CJobTable::FindRippingJob(std::uint32_t jobNumber) const
{
    for (const JobRecord& slot : mSlots) {
        if (!slot.InUse() || slot.jobNumber != jobNumber)
            continue;
        if ((slot.flags & (kJobBitRipMark | 0x04)) != 0 && (slot.flags & 0x20) == 0)
            return RippingJobInfo{std::string(slot.name.View()), slot.count};
    }
    return std::nullopt;
}

std::optional<PrintingJobInfo> CJobTable::FindPrintingJob() const
{
    const JobRecord& slot = mSlots[0];
    if (!slot.InUse() || (slot.flags & (kJobBitError | 0x10 | 0x08)) == 0 || (slot.flags & 0x20) != 0)
        return std::nullopt;
    const std::size_t state = (slot.flags & kJobBitError) ? 8 : (JobStateIndex(slot.flags) & 7);
    return PrintingJobInfo{std::string(slot.name.View()), std::string(StateName(state))};
}

JobListTexts JobListTexts::FromCatalog(const CMessageCatalog& catalog)
{
    JobListTexts t;
    auto text = [&](const CatalogEntry& e) { return CatalogText(catalog, e); };
    for (int i = 0; i < 8; ++i) {
        t.stateNames[static_cast<std::size_t>(i)].Assign(text(kJobStateNames.At(i)));
        t.errorStateNames[static_cast<std::size_t>(i)].Assign(text(kJobErrorNames.At(i)));
    }
    for (int q = 0; q < static_cast<int>(t.queueNames.size()); ++q)
        t.queueNames[static_cast<std::size_t>(q)] = text(kJobQueueNames.At(q));
    t.noName = text(kJobNoName);
    return t;
}

void FillJobRowCells(const JobRecord& job, const JobListTexts& texts, JobRowTexts& cells)
{
    SetCell(cells[0], job.name.Empty() ? std::string_view(texts.noName) : job.name.View());
    SetCell(cells[1], job.queue < texts.queueNames.size() ? std::string_view(texts.queueNames[job.queue])
                                                          : std::string_view());
    // A state index above 7 (only 0x40 or 0x80 among the state bits) has no
    // name of its own: it shows the last one of its table.
    const std::size_t state = std::min<std::size_t>(JobStateIndex(job.flags), 7);
    if (job.queue == kQueueStored)
        SetCell(cells[2], job.text6.View());
    else if (job.flags & kJobBitError)
        SetCell(cells[2], texts.errorStateNames[state].View());
    else
        SetCell(cells[2], texts.stateNames[state].View());
    SetCell(cells[3], job.dateText.View());
    SetCell(cells[4], job.timeText.View());
    char count[16];
    std::snprintf(count, sizeof count, "%d", static_cast<std::int32_t>(job.count));
    SetCell(cells[5], count);
    SetCell(cells[6], job.owner.View());
    SetCell(cells[7], job.text6.View());
}

JobRowTexts JobRowCells(const JobRecord& job, const JobListTexts& texts)
{
    JobRowTexts cells;
    FillJobRowCells(job, texts, cells);
    return cells;
}

} // namespace kestrel
