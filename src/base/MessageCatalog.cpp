// The message catalog: file grammar, slot table and lookup.
#include "base/MessageCatalog.h"

#include "base/AsciiText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kestrel {

namespace {

constexpr std::string_view kSectionNames[CMessageCatalog::kSectionCount] = {
    "MessageMessages",
    "ErrorMessages",
    "CopierStatus",
    "JobDetails",
    "ReprintOptions",
    "Files",
    "ErrorLog",
    "Swatchline",
    "Accounting",
    "Administration",
    "Trays",
    "Chooser",
    "Tintwise",
    "Miscellaneous",
    "AppMessages",
    "UserRights",
    "CopierTypes",
    "CopierPauseStatus",
    "CopierPaperStrings",
    "CopierPaperSizeStrings",
    "CD_PaperSizes",
    "CD_TrayNames",
    "",
    "",
    "",
};

constexpr std::size_t kMaxLine = 255; // characters of a line that are read
constexpr std::size_t kMaxSectionName = 63;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}
// CR, LF and the old end-of-file mark 0x1A all end a line; a run of them is one break.
bool IsLineBreak(char c)
{
    return c == '\r' || c == '\n' || c == '\x1a';
}
// The entry text after "=": backslash escapes resolved.
std::string Unescape(std::string_view raw)
{
    std::string out;
    out.reserve(raw.size());
    for (std::size_t i = 0; i < raw.size(); ++i) {
        char c = raw[i];
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i == raw.size())
            break; // a backslash at the very end is dropped
        switch (raw[i]) {
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 't':
            out += '\t';
            break;
        default:
            out += raw[i];
            break; // "\\" is one backslash, "\c" is c
        }
    }
    return out;
}

} // namespace

CMessageCatalog::CMessageCatalog()
{
    // Slot 0 belongs to [MessageMessages] 0, the answer for every entry
    // beyond its section; every other section starts empty at slot 1.
    mStart.fill(1);
    mStart[0] = 0;
}

CMessageCatalog::~CMessageCatalog() = default;

int CMessageCatalog::SectionByName(std::string_view name)
{
    if (name.empty())
        return -1;
    for (int s = 0; s < kSectionCount; ++s)
        if (EqualNoCase(name, kSectionNames[s]))
            return s;
    return -1;
}

std::string_view CMessageCatalog::SectionName(int section)
{
    if (section < 0 || section >= kSectionCount)
        return {};
    return kSectionNames[section];
}

bool CMessageCatalog::LoadFile(const std::string& path)
{
    mLoaded = false;
    // Only a regular file is a catalog. Opened without blocking, so a FIFO
    // or a device in its place is refused at once instead of holding up
    // the start for ever (a regular file ignores the flag).
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return false;
    struct stat st
    {
    };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    // One read of at most kMaxFileBytes: the file counts only when it is
    // shorter than that, so a file of 32768 bytes or more is refused whole
    // rather than parsed cut.
    std::string buffer(kMaxFileBytes, '\0');
    std::size_t total = 0;
    bool failed = false;
    while (total < kMaxFileBytes) {
        ssize_t n = ::read(fd, buffer.data() + total, kMaxFileBytes - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            failed = true;
        if (n <= 0)
            break;
        total += static_cast<std::size_t>(n);
    }
    ::close(fd);
    // An empty file is not a catalog (nothing was read).
    if (failed || total == 0 || total >= kMaxFileBytes)
        return false;
    buffer.resize(total);
    Parse(buffer);
    mLoaded = true;
    return true;
}

void CMessageCatalog::Parse(std::string_view text)
{
    // The file is read as a zero-terminated text: a NUL byte ends it.
    if (std::size_t nul = text.find('\0'); nul != std::string_view::npos)
        text = text.substr(0, nul);

    int section = -1; // entry lines before the first known header are ignored
    std::size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && IsBlank(text[pos]))
            ++pos;
        // A line that is empty after its leading blanks ends the catalog.
        if (pos == text.size() || IsLineBreak(text[pos]))
            return;
        std::size_t end = pos;
        while (end < text.size() && !IsLineBreak(text[end]))
            ++end;
        ParseLine(text.substr(pos, std::min(end - pos, kMaxLine)), section);
        pos = end;
        while (pos < text.size() && IsLineBreak(text[pos]))
            ++pos;
    }
}

void CMessageCatalog::ParseLine(std::string_view line, int& section)
{
    char first = line.front();
    if (first == '#')
        return;
    if (first == '[') {
        std::size_t p = 1;
        while (p < line.size() && IsBlank(line[p]))
            ++p;
        std::size_t nameStart = p;
        while (p < line.size() && line[p] != ']' && !IsBlank(line[p]))
            ++p;
        if (p == line.size())
            return; // the line ended before "]" or a blank: not a header
        std::string_view name = line.substr(nameStart, p - nameStart);
        // A name too long for the table cannot be one of its names.
        section = name.size() > kMaxSectionName ? -1 : SectionByName(name);
        return;
    }
    if (!IsAsciiDigit(first))
        return;
    if (section < 0)
        return;
    // The entry number is 16-bit; a longer number cannot name a slot, so it
    // is held at 65535 (and refused) rather than wrapped onto a small entry.
    unsigned number = 0;
    for (std::size_t p = 0; p < line.size() && IsAsciiDigit(line[p]); ++p)
        number = std::min(number * 10 + static_cast<unsigned>(line[p] - '0'), 65535u);
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos)
        return;
    std::size_t t = eq + 1;
    while (t < line.size() && IsBlank(line[t]))
        ++t;
    // Trailing blanks are part of the text. A refused insert is dropped.
    (void)Insert(section, static_cast<int>(number), Unescape(line.substr(t)));
}

bool CMessageCatalog::Insert(int section, int entry, std::string_view text)
{
    // An entry of kSlotLimit or more can never fit; refusing it first also
    // keeps start + entry from overflowing.
    if (section < 0 || section > kLastEntrySection || entry < 0 || entry >= kSlotLimit)
        return false;
    int slot = mStart[section] + entry;
    if (slot >= kSlotLimit)
        return false;
    int sectionEnd = mStart[section + 1];
    if (slot >= sectionEnd) {
        int growth = slot + 1 - sectionEnd;
        int used = UsedSlots();
        if (used + growth > kSlotLimit)
            return false;
        // Move the slots of all later sections up, clear the new ones.
        std::move_backward(mSlots.begin() + sectionEnd, mSlots.begin() + used,
                           mSlots.begin() + used + growth);
        for (int i = sectionEnd; i < sectionEnd + growth; ++i)
            mSlots[i].reset();
        for (int s = section + 1; s < kSectionCount; ++s)
            mStart[s] = static_cast<std::uint16_t>(mStart[s] + growth);
    }
    mSlots[slot] = std::make_unique<std::string>(text.substr(0, kMaxText));
    mHighestSection = std::max<std::uint16_t>(mHighestSection, static_cast<std::uint16_t>(section));
    mHighestSlot = static_cast<std::uint16_t>(UsedSlots() - 1);
    return true;
}

const char* CMessageCatalog::GetText(int section, int entry) const
{
    mLastSection = static_cast<std::uint16_t>(section);
    mLastEntry = static_cast<std::uint16_t>(entry);
    int slot = 0; // [MessageMessages] 0: the answer for anything beyond its section
    // Callers pass numbers taken from server replies; an entry of kSlotLimit
    // or more lies beyond every section (and must not overflow start + entry).
    if (section >= 0 && section <= mHighestSection && entry >= 0 && entry < kSlotLimit) {
        int candidate = mStart[section] + entry;
        if (candidate < mStart[section + 1] && candidate <= mHighestSlot)
            slot = candidate;
    }
    const auto& text = mSlots[slot];
    return text ? text->c_str() : nullptr;
}

std::string CatalogText(const CMessageCatalog& catalog, int section, int entry)
{
    if (!catalog.Loaded())
        return {};
    const char* text = catalog.GetText(section, entry);
    return text ? std::string(text) : std::string();
}

} // namespace kestrel
