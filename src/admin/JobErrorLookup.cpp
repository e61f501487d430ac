// The end of the job list's error lookup.
#include "admin/JobErrorLookup.h"

namespace kestrel {

namespace {

constexpr std::size_t kCells = 7; // job number, date, time, creator, owner, title, error
// A limit on the characters before the first comma; whether they are digits is not checked here.
constexpr std::size_t kMaxJobNumberDigits = 7;

std::string Limited(std::string_view text)
{
    if (text.empty() || text.size() >= kJobErrorTextLimit)
        return {};
    return std::string(text);
}

} // namespace

JobErrorRecord FinishJobErrorLookup(std::string_view downloaded, std::int64_t jobNumber,
                                    const ConsoleDateTimeFormats& formats, std::string_view notAvailable)
{
    const std::string none(notAvailable);
    // With no matching record, each text stays notAvailable. A match overwrites all six, so an
    // empty cell then shows as empty, not as notAvailable.
    JobErrorRecord texts{none, none, none, none, none, none};

    // The record and cell views below point into converted.text, so converted has to live until
    // the loop ends.
    const ConvertedAccounting converted = ConvertAccounting(downloaded, kJobErrorConversion, formats);
    std::string_view text = converted.text;
    while (!text.empty()) {
        const std::size_t end = text.find('\r');
        const std::string_view record = text.substr(0, end);
        // A last record without CR needs the npos case: npos + 1 wraps to 0, and the loop would
        // read the same text forever.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);

        const std::size_t comma = record.find(',');
        const std::size_t digits = comma == std::string_view::npos ? record.size() : comma;
        if (digits < 1 || digits > kMaxJobNumberDigits)
            continue;
        if (LeadingDecimal(record.substr(0, digits)) != jobNumber)
            continue;

        // A later record of the job replaces an earlier one.
        const std::vector<std::string_view> cells = SplitConvertedRecord(record, ',', kCells);
        // Cell 0 is the job number matched above. The other indexes follow the column order of
        // kJobErrorConversion, so a change there must be made here and in kCells too.
        texts.date = Limited(cells[1]);
        texts.time = Limited(cells[2]);
        texts.creator = Limited(WithoutQuotes(cells[3]));
        texts.owner = Limited(WithoutQuotes(cells[4]));
        texts.name = Limited(WithoutQuotes(cells[5]));
        texts.error = Limited(WithoutQuotes(cells[6]));
    }
    return texts;
}

} // namespace kestrel
