// The error log: rows from the accounting file and the text of its save.
#include "admin/ErrorLog.h"

#include "base/MessageCatalog.h"

namespace kestrel {

namespace {

// The converted record's cells, in conversion order, by display column.
constexpr std::array<std::size_t, kErrorLogColumnCount> kCellOfColumn = {3, 4, 0, 1, 2};

void AppendQuotedCell(std::string& out, std::string_view cell)
{
    out += '"';
    out.append(cell);
    out += "\"\t";
}

} // namespace

void CErrorLog::Build(std::string_view downloaded, const ConsoleDateTimeFormats& formats)
{
    // Records whether bytes arrived, not whether rows result: a file without failed jobs leaves
    // mRows empty but is not refused by SaveRefusal.
    mHaveData = !downloaded.empty();
    mRows.clear();
    const ConvertedAccounting converted = ConvertAccounting(downloaded, kErrorLogConversion, formats);
    std::string_view text = converted.text;
    mRows.reserve(static_cast<std::size_t>(converted.records));
    while (!text.empty()) {
        const std::size_t end = text.find("\r\n");
        const std::string_view record = text.substr(0, end);
        // A last record without CR LF is taken whole and ends the loop; adding 2 to npos would
        // wrap round to 1 and cut the text in the wrong place.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 2);
        // The loop below reads cells 0 to 4 through kCellOfColumn, so the split has to give five.
        const std::vector<std::string_view> cells = SplitConvertedRecord(record, '\t', kErrorLogColumnCount);
        ErrorLogRow row;
        // Display column 0, the title, takes cell 3, and column 2, the spool date, takes cell 0.
        for (std::size_t c = 0; c < kErrorLogColumnCount; ++c)
            row.cells[c] = WithoutQuotes(cells[kCellOfColumn[c]]);
        mRows.push_back(std::move(row));
    }
}

std::optional<CatalogEntry> CErrorLog::SaveRefusal() const
{
    if (!mHaveData)
        return kAcctNoErrors;
    return std::nullopt;
}

SaveDialogTexts CErrorLog::SaveDialog(const CMessageCatalog& catalog)
{
    SaveDialogTexts texts;
    texts.title = CatalogText(catalog, kAcctSaveTitle);
    texts.filter = SaveFilter(CatalogText(catalog, kErrLogFilter));
    texts.proposedName = CatalogText(catalog, kErrLogFileName);
    texts.defaultSuffix = kSaveSuffix;
    return texts;
}

std::string CErrorLog::SaveText(const CMessageCatalog& catalog) const
{
    std::string out;
    // The titles come in the same column order as the row cells; without rows the text is this one
    // line.
    for (const ErrorLogColumn& column : kErrorLogColumns)
        AppendQuotedCell(out, CatalogText(catalog, column.title));
    out += "\r\n";
    for (const ErrorLogRow& row : mRows) {
        for (const std::string& cell : row.cells)
            AppendQuotedCell(out, cell);
        out += "\r\n";
    }
    return out;
}

} // namespace kestrel
