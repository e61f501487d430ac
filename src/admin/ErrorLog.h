// The error log: the jobs of the server's accounting file whose Job-State
// marks an error (bit 0x40), one row each with the job's title, error text,
// spool date and time and owner, and the tab-separated text its save
// writes. The "View and Save Error Log" dialog downloads the file, hands it
// to Build, shows the rows and saves SaveText; it decides nothing itself.
#pragma once

#include "admin/AccountingConverter.h"
#include "admin/AccountingExport.h"
#include "base/CatalogEntries.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel {

class CMessageCatalog;

enum class ColumnAlignment
{
    Left,
    Centre,
};

struct ErrorLogColumn
{
    CatalogEntry title;
    int width; // pixels
    ColumnAlignment alignment;
};

inline constexpr std::size_t kErrorLogColumnCount = 5;

// In display order: job title, error text, spool date, spool time, owner.
inline constexpr std::array<ErrorLogColumn, kErrorLogColumnCount> kErrorLogColumns = {{
    {kMiscColJobName, 100, ColumnAlignment::Left},
    {kAcctColError, 275, ColumnAlignment::Centre},
    {kMiscColDate, 80, ColumnAlignment::Centre},
    {kMiscColTime, 60, ColumnAlignment::Centre},
    {kMiscColOwner, 60, ColumnAlignment::Left},
}};

// Spool-Date, Spool-Time, Job-For, Job-Title and Error-String of the failed
// jobs, tab-separated, CR LF after each; the first two lines of the file
// (its marker and the column titles) are skipped.
inline constexpr AccountingConversion kErrorLogConversion{kAcctSpoolDate | kAcctSpoolTime | kAcctJobFor |
                                                              kAcctJobTitle | kAcctErrorString,
                                                          kRecordCrLf,
                                                          kFieldTab,
                                                          kFileTypeText,
                                                          true,
                                                          2};

struct ErrorLogRow
{
    std::array<std::string, kErrorLogColumnCount> cells; // display order, quotes removed
};

class CErrorLog
{
public:
    // Converts the downloaded accounting file (empty when the download
    // failed or was refused) into rows, in file order.
    void Build(std::string_view downloaded, const ConsoleDateTimeFormats& formats);

    [[nodiscard]] const std::vector<ErrorLogRow>& Rows() const { return mRows; }
    // "&Save Errors" is enabled when there is at least one row.
    [[nodiscard]] bool CanSave() const { return !mRows.empty(); }
    // What "&Save Errors" shows instead of the save dialog: [Accounting] 1
    // when the download held no data; none when it goes on to the dialog.
    [[nodiscard]] std::optional<CatalogEntry> SaveRefusal() const;
    // The save dialog: filter [ErrorLog] 0 with the pattern, proposed name
    // [ErrorLog] 1, title [Accounting] 0.
    [[nodiscard]] static SaveDialogTexts SaveDialog(const CMessageCatalog& catalog);
    // The saved file: a title line, then one line per row; every cell in
    // double quotes followed by a tab, every line ending in CR LF.
    [[nodiscard]] std::string SaveText(const CMessageCatalog& catalog) const;

private:
    bool mHaveData = false;
    std::vector<ErrorLogRow> mRows;
};

} // namespace kestrel
