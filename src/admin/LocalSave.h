// The save of a local file the user chooses (the accounting export, the
// error log): the system's save dialog through the prompts, then the whole
// text through the file saver, which replaces the chosen file only once
// every byte is written. A save that fails tells the user why and leaves
// the old file as it was.
#pragma once

#include "admin/AccountingExport.h"
#include "base/FileSaver.h"

#include <optional>
#include <string_view>

namespace kestrel {

class CMessageCatalog;
class Prompts;

// The save's result in the accounting export's terms.
[[nodiscard]] SaveResult ToSaveResult(FileSaveOutcome outcome);

// Asks for the file; when one is chosen, saves bytes there (an empty text
// writes nothing: NothingToWrite) and shows the failure message
// (SaveFailureMessage) in the message dialog when it did not save. None
// when the user cancelled. Without a saver nothing can be opened.
[[nodiscard]] std::optional<SaveResult> SaveToChosenFile(Prompts& prompts, IFileSaver* saver,
                                                         const CMessageCatalog& catalog,
                                                         const SaveDialogTexts& texts,
                                                         std::string_view bytes);

} // namespace kestrel
