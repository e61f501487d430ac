// Save Accounting: the export text made from the downloaded accounting file
// with the settings in force, the texts of its save dialog, and the message
// a failed save shows (also used by the error log's save).
//
// The export is returned whole, so the window layer writes it in one go to
// a temporary file that replaces the chosen one only when every byte is on
// disk: a failed save never leaves a half-written file in place of the old
// one. An empty export writes nothing and leaves an existing file alone.
#pragma once

#include "admin/AccountingConverter.h"
#include "admin/AccountingSettings.h"
#include "base/CatalogEntries.h"

#include <optional>
#include <string>
#include <string_view>

namespace kestrel {

class CMessageCatalog;

// What the system's save dialog offers: title, one filter ("Text files
// (*.txt)"), the proposed file name and the extension added to a name
// without one. Overwriting asks first; the read-only box is hidden.
struct SaveDialogTexts
{
    std::string title;
    std::string filter;
    std::string proposedName;
    std::string defaultSuffix;
};

// The file name pattern of every save choice, added to its filter text.
inline constexpr std::string_view kSavePattern = "*.txt";
inline constexpr std::string_view kAccountingFileName = "account.txt";
inline constexpr std::string_view kSaveSuffix = "txt";
// Longest file name the save dialog hands back.
inline constexpr std::size_t kMaxSaveFileName = 256;

// The export: every record after the first line, converted with the
// settings' field mask, delimiters and file type, no error filter.
[[nodiscard]] ConvertedAccounting BuildAccountingExport(std::string_view downloaded,
                                                        const AccountingSettings& settings,
                                                        const ConsoleDateTimeFormats& formats);

// The save dialog for the file type in force: the filter is [Administration]
// 31, 32 or 33 (text, database, spreadsheet; an unknown type counts as
// text) with the pattern, the title [Accounting] 0.
[[nodiscard]] SaveDialogTexts AccountingSaveDialog(const CMessageCatalog& catalog, std::int32_t fileType);

// "Name (*.txt)" as the save dialog takes a filter.
[[nodiscard]] std::string SaveFilter(std::string_view name);

// How a save came out.
enum class SaveResult
{
    Saved,
    NothingToWrite, // the export was empty: no file was touched
    CannotOpen,     // the file (or its temporary neighbour) could not be created
    WriteFailed,    // not every byte reached the disk: the old file, if any, is unchanged
};

// The message dialog's text for a failed save: [Miscellaneous] 13 when the
// file cannot be opened, [Miscellaneous] 12 when the write did not complete
// or there was nothing to write; none when it was saved.
[[nodiscard]] std::optional<CatalogEntry> SaveFailureMessage(SaveResult result);

} // namespace kestrel
