// The save of a chosen local file (see LocalSave.h).
#include "admin/LocalSave.h"

#include "base/MessageCatalog.h"
#include "base/Prompts.h"

namespace kestrel {

SaveResult ToSaveResult(FileSaveOutcome outcome)
{
    switch (outcome) {
    case FileSaveOutcome::Saved:
        return SaveResult::Saved;
    case FileSaveOutcome::CannotOpen:
        return SaveResult::CannotOpen;
    // Leaves the switch for the final return, which also gives WriteFailed for a value outside the
    // enumerators.
    case FileSaveOutcome::WriteFailed:
        break;
    }
    return SaveResult::WriteFailed;
}

std::optional<SaveResult> SaveToChosenFile(Prompts& prompts, IFileSaver* saver,
                                           const CMessageCatalog& catalog, const SaveDialogTexts& texts,
                                           std::string_view bytes)
{
    SaveFileChoice choice;
    choice.title = texts.title;
    choice.filter = texts.filter;
    choice.proposedName = texts.proposedName;
    choice.defaultSuffix = texts.defaultSuffix;
    // The file is asked for before bytes is looked at, so a cancelled dialog gives none even when
    // there is nothing to write.
    const std::optional<std::string> path = prompts.ChooseSaveFile(choice);
    if (!path)
        return std::nullopt;
    // Stays the result for empty bytes: the saver is not called, so a file already at the chosen
    // path is not emptied.
    SaveResult result = SaveResult::NothingToWrite;
    if (!bytes.empty())
        result = saver ? ToSaveResult(saver->SaveFile(*path, bytes)) : SaveResult::CannotOpen;
    // The message is shown before the result is returned, so a caller need not report the failure
    // again.
    if (const std::optional<CatalogEntry> message = SaveFailureMessage(result))
        prompts.ShowMessage(CatalogText(catalog, message->section, message->entry));
    return result;
}

} // namespace kestrel
