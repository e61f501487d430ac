// The accounting record converter: takes the server's accounting file apart
// and writes a selection of its 23 columns as delimited text, for the
// accounting export, the error log and the job list's error lookup.
//
// How the file is read:
//  - the requested number of leading lines is skipped, each up to and
//    including its LF;
//  - every further line is a record; a line ends at CR, LF, CR LF or LF CR;
//    at most 512 characters of a line are used, the rest is dropped; a last
//    line without a line end is not used;
//  - fields are separated by commas; a field that begins with a double
//    quote runs to the next double quote, so it may hold commas; the quotes
//    belong to the field and are copied with it; a line with fewer than 23
//    fields has empty ones at the end, one with more drops the rest.
//
// How a record is written: the selected columns in file order, the field
// delimiter before every one but the first (also after an empty one), then
// the record delimiter. Spool-Date (a count of seconds) is written with the
// console's date format and Spool-Time of the same record with its time
// format; every other column as it stands. The texts are never used as
// formats.
//
// For the spreadsheet file type a cell that starts with =, +, - or @
// (inside its quotes, when quoted) would be taken for a formula: it is
// written with an apostrophe in front of that character, which spreadsheets
// read as "this is text". The text and database types are written byte for
// byte.
//
// The output grows as needed (it is bounded by a small multiple of the
// input): nothing is ever cut from an export.
#pragma once

#include "admin/AccountingSettings.h"
#include "admin/DateTimeFormats.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

// At most this many characters of a line are used.
inline constexpr std::size_t kAccountingLineLimit = 512;

struct AccountingConversion
{
    std::uint32_t fieldMask = kDefaultAccountingMask;
    std::int32_t recordDelimiter = kRecordCrLf; // 0 CR LF, 2 LF, anything else CR
    std::int32_t fieldDelimiter = kFieldTab;    // 0 tab, 2 period, anything else comma
    std::int32_t fileType = kFileTypeText;
    // Only records whose Job-State number has the 0x40 bit (a job that ended in error).
    bool errorsOnly = false;
    int skipLines = 1;
};

struct ConvertedAccounting
{
    std::string text;
    std::int32_t records = 0; // the records written
};

[[nodiscard]] ConvertedAccounting ConvertAccounting(std::string_view input, const AccountingConversion& how,
                                                    const ConsoleDateTimeFormats& formats);

// Readers of the converted text (the error log and the error lookup).

// The decimal number at the start of text as the C library's atol reads it
// (white space, a sign, digits), held to the 64-bit range; 0 for none.
[[nodiscard]] std::int64_t LeadingDecimal(std::string_view text);

// The first count cells of one converted record, split at delimiter by the
// converter's own rule (a cell that begins with a double quote runs to the
// next one, so it may hold the delimiter); the last cell takes the rest of
// the record. Missing cells are empty.
[[nodiscard]] std::vector<std::string_view> SplitConvertedRecord(std::string_view record, char delimiter,
                                                                 std::size_t count);

// The cell without one leading and one trailing double quote (each where present).
[[nodiscard]] std::string_view WithoutQuotes(std::string_view cell);

} // namespace kestrel
