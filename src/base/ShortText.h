// Short texts: counted strings of at most 255 characters in a fixed buffer,
// as the status, job-list, ticket and error-log parsers use them, and the
// built-in string list addressed by list and item number.
//
// A short text has a capacity (normally 256 bytes, at most 256) and stores at
// most capacity - 1 characters; whatever is stored beyond that is cut, not
// refused. Characters are counted, so a NUL may be one of them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace kestrel {

class CShortText
{
public:
    static constexpr std::size_t kDefaultCapacity = 256;
    static constexpr std::size_t kMaxText = 255;

    // The built-in list the job list parser reads its start marker from.
    static constexpr int kListJobList = 1001;
    static constexpr int kItemBeginData = 1; // "%%BeginData"

    // capacity is held to 1 .. 256.
    explicit CShortText(std::size_t capacity = kDefaultCapacity);

    // Length 0, capacity 256.
    void Clear();
    // A copy of other, cut to this text's capacity - 1.
    void Assign(const CShortText& other);
    // At most 255 characters of a zero-terminated text (nullptr: empty), then
    // cut to capacity - 1.
    void AssignText(const char* text);
    // The same for a counted text (at most 255 of its characters).
    void AssignText(std::string_view text);
    // A text of that one character.
    void AssignChar(char c);
    // The decimal text of n.
    void AssignNumber(std::int32_t n);
    // Adds text at the end, cut to capacity - 1 in all.
    void Append(std::string_view text);

    // The decimal number at the start of the text (after white space, with
    // an optional sign), 0 when there is none; held to the 32-bit range.
    // The text itself is left as it is.
    [[nodiscard]] std::int32_t ToNumber() const;

    [[nodiscard]] std::size_t Length() const { return mLength; }
    [[nodiscard]] std::size_t Capacity() const { return mCapacity; }
    [[nodiscard]] std::string_view View() const { return {mChars.data(), mLength}; }
    [[nodiscard]] std::string ToString() const { return std::string(View()); }
    // Zero-terminated (the terminator follows the counted characters).
    [[nodiscard]] const char* CStr() const { return mChars.data(); }

    // -1, 0 or 1: a shorter text is smaller whatever its characters; texts of
    // equal length compare byte by byte (as unsigned bytes).
    [[nodiscard]] static int Compare(const CShortText& a, const CShortText& b);
    // The first position p >= start at which pattern occurs in data[0,
    // dataLength). Positions count from 0, yet 0 also means "not found": the
    // answer is 0 when start is 0, when the pattern is longer than the data,
    // or when nothing is found, so callers start at 1 or more.
    [[nodiscard]] static std::size_t Find(const CShortText& pattern, const char* data, std::size_t dataLength,
                                          std::size_t start);
    // The length of a zero-terminated text, at most 255 (nullptr: 0).
    [[nodiscard]] static std::size_t TextLength(const char* text);
    // The built-in text of (list, item) cut to out's capacity; empty when the
    // table has no such entry or item is 0 or less.
    static void GetListText(int list, int item, CShortText& out);
    [[nodiscard]] static CShortText GetListText(int list, int item);

private:
    void Store(std::string_view text); // cut to capacity - 1, terminated

    std::array<char, kDefaultCapacity> mChars{}; // characters + terminator
    std::uint16_t mCapacity;
    std::uint8_t mLength = 0;
};

} // namespace kestrel
