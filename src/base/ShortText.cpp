// Short texts and the built-in string list.
#include "base/ShortText.h"

#include "base/AsciiText.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace kestrel {

namespace {

struct BuiltInString
{
    std::uint16_t list;
    std::uint16_t item;
    const char* text;
};

// The program's own texts, addressed by list and item. At most 200 entries.
constexpr BuiltInString kBuiltInStrings[] = {
    {1001, 1, "%%BeginData"}, // start of the job list data
};
static_assert(std::size(kBuiltInStrings) <= 200);

} // namespace

CShortText::CShortText(std::size_t capacity)
    : mCapacity(static_cast<std::uint16_t>(std::clamp<std::size_t>(capacity, 1, kDefaultCapacity)))
{
}

void CShortText::Store(std::string_view text)
{
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(mCapacity) - 1);
    if (n > 0)
        std::memmove(mChars.data(), text.data(), n); // text may be our own characters
    mChars[n] = '\0';
    mLength = static_cast<std::uint8_t>(n);
}

void CShortText::Clear()
{
    mCapacity = kDefaultCapacity;
    Store({});
}

void CShortText::Assign(const CShortText& other)
{
    if (&other != this)
        Store(other.View());
}

void CShortText::AssignText(const char* text)
{
    Store(std::string_view(text ? text : "", TextLength(text)));
}

void CShortText::AssignText(std::string_view text)
{
    Store(text.substr(0, kMaxText));
}

void CShortText::AssignChar(char c)
{
    Store(std::string_view(&c, 1));
}

void CShortText::AssignNumber(std::int32_t n)
{
    Store(std::to_string(n));
}

void CShortText::Append(std::string_view text)
{
    std::size_t room = static_cast<std::size_t>(mCapacity) - 1 - mLength;
    std::size_t n = std::min(text.size(), room);
    if (n > 0)
        std::memmove(mChars.data() + mLength, text.data(), n);
    mLength = static_cast<std::uint8_t>(mLength + n);
    mChars[mLength] = '\0';
}

std::int32_t CShortText::ToNumber() const
{
    // Read as a zero-terminated text: a NUL among the characters ends it.
    std::string_view t(mChars.data(), std::strlen(mChars.data()));
    std::size_t p = 0;
    while (p < t.size() && IsAsciiSpace(t[p]))
        ++p;
    // Held to the 32-bit range, as atoi is on most systems.
    const AsciiInteger n = ScanAsciiInteger(t.substr(p), 10);
    constexpr std::uint64_t kLimit = static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    const auto value = static_cast<long long>(std::min(n.magnitude, kLimit));
    if (n.negative)
        return static_cast<std::int32_t>(-value);
    return static_cast<std::int32_t>(std::min(value, static_cast<long long>(kLimit - 1)));
}

int CShortText::Compare(const CShortText& a, const CShortText& b)
{
    if (a.mLength != b.mLength)
        return a.mLength < b.mLength ? -1 : 1;
    int c = std::memcmp(a.mChars.data(), b.mChars.data(), a.mLength);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::size_t CShortText::Find(const CShortText& pattern, const char* data, std::size_t dataLength,
                             std::size_t start)
{
    std::size_t n = pattern.mLength;
    if (start == 0 || n > dataLength || !data)
        return 0;
    // Counted as "room left" so that a start near SIZE_MAX cannot wrap round
    // onto the data.
    for (std::size_t p = start; p <= dataLength - n; ++p)
        if (std::memcmp(data + p, pattern.mChars.data(), n) == 0)
            return p;
    return 0;
}

std::size_t CShortText::TextLength(const char* text)
{
    return text ? strnlen(text, kMaxText) : 0;
}

void CShortText::GetListText(int list, int item, CShortText& out)
{
    out.Store({});
    if (item <= 0)
        return;
    for (const auto& e : kBuiltInStrings)
        if (e.list == list && e.item == item) {
            out.AssignText(e.text);
            return;
        }
}

CShortText CShortText::GetListText(int list, int item)
{
    CShortText t;
    GetListText(list, item, t);
    return t;
}

} // namespace kestrel
