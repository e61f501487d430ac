// What `kestrel` prints: aligned text tables and label lines for people,
// JSON for scripts. Every text printed comes from the server, the catalog
// or the user, so the JSON writer escapes everything a JSON string cannot
// hold as it stands, and the text forms replace control characters (a job
// title could otherwise move the cursor or clear the screen of whoever
// reads the output).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::cli {

// A JSON string literal of text (quotes included). Bytes that are not valid
// UTF-8 are written as U+FFFD, so the output is always valid JSON.
[[nodiscard]] std::string JsonString(std::string_view text);

// Builds one JSON value: objects and arrays by hand, in the order written.
class CJsonWriter
{
public:
    CJsonWriter& BeginObject();
    CJsonWriter& EndObject();
    CJsonWriter& BeginArray();
    CJsonWriter& EndArray();
    // The member name of the next value inside an object.
    CJsonWriter& Key(std::string_view name);
    CJsonWriter& String(std::string_view text);
    CJsonWriter& Number(std::int64_t value);
    CJsonWriter& Bool(bool value);
    CJsonWriter& Null();
    // Key and value together.
    CJsonWriter& Field(std::string_view name, std::string_view text) { return Key(name).String(text); }
    CJsonWriter& Field(std::string_view name, const char* text) { return Key(name).String(text); }
    CJsonWriter& Field(std::string_view name, std::int64_t value) { return Key(name).Number(value); }
    CJsonWriter& Field(std::string_view name, bool value) { return Key(name).Bool(value); }

    [[nodiscard]] const std::string& Text() const { return mOut; }

private:
    void Separate();

    std::string mOut;
    // One entry per open object or array: whether it holds a value yet.
    std::vector<bool> mHasValue;
    bool mAfterKey = false;
};

// A text shown on a terminal: tabs, line ends and other control characters
// become single blanks.
[[nodiscard]] std::string Printable(std::string_view text);

// Columns of text, each as wide as its widest cell (counted in characters,
// not bytes), two blanks between columns, the last column not padded.
// rightAligned lists the columns whose cells are aligned to the right.
[[nodiscard]] std::string AlignedTable(const std::vector<std::vector<std::string>>& rows,
                                       const std::vector<bool>& rightAligned = {});

// The number of characters of a UTF-8 text (a byte that starts no
// character counts as one).
[[nodiscard]] std::size_t DisplayWidth(std::string_view text);

} // namespace kestrel::cli
