// Save Accounting: the export text, its save dialog and the failure messages.
#include "admin/AccountingExport.h"

#include "base/MessageCatalog.h"

namespace kestrel {

// Turns the settings into one ConvertAccounting call, picks the save dialog's texts from the
// catalog and maps a save result to a message entry. The functions share no state and touch no
// file themselves.
ConvertedAccounting BuildAccountingExport(std::string_view downloaded, const AccountingSettings& settings,
                                          const ConsoleDateTimeFormats& formats)
{
    AccountingConversion how;
    how.fieldMask = settings.FieldMask();
    how.recordDelimiter = settings.recordDelimiter;
    how.fieldDelimiter = settings.fieldDelimiter;
    how.fileType = settings.fileType;
    how.errorsOnly = false;
    // The first line is dropped up to and including its LF, so a download of one line gives an
    // empty text and 0 records.
    how.skipLines = 1;
    return ConvertAccounting(downloaded, how, formats);
}

std::string SaveFilter(std::string_view name)
{
    std::string filter(name);
    filter += " (";
    filter += kSavePattern;
    filter += ')';
    return filter;
}

SaveDialogTexts AccountingSaveDialog(const CMessageCatalog& catalog, std::int32_t fileType)
{
    // The type is added to the first filter entry's number below, so one out of range falls back
    // to offset 0 rather than reaching an unrelated entry.
    const std::int32_t type = fileType >= kFileTypeText && fileType <= kFileTypeSpreadsheet ? fileType : 0;
    SaveDialogTexts texts;
    texts.title = CatalogText(catalog, kAcctSaveTitle);
    texts.filter =
        SaveFilter(CatalogText(catalog, kAdminSaveFilters.section, kAdminSaveFilters.first + type));
    texts.proposedName = kAccountingFileName;
    texts.defaultSuffix = kSaveSuffix;
    return texts;
}

std::optional<CatalogEntry> SaveFailureMessage(SaveResult result)
{
    switch (result) {
    case SaveResult::Saved:
        return std::nullopt;
    case SaveResult::CannotOpen:
        return kMiscFileOpenFailed;
    case SaveResult::NothingToWrite:
    case SaveResult::WriteFailed:
        return kMiscSaveFailed;
    }
    // A value that no case names counts as a failed save, not as success.
    return kMiscSaveFailed;
}

} // namespace kestrel
