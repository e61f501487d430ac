// The file saver behind core's IFileSaver: QSaveFile writes the whole text
// to a temporary file in the chosen file's folder and renames it over the
// chosen file only when every byte was written and flushed, so a save that
// fails never leaves a half-written file in place of the old one. No
// fallback to writing the file in place: a folder in which no temporary
// file can be made refuses the save.
#pragma once

#include "base/FileSaver.h"

namespace kestrel {

class CSaveFile final : public IFileSaver
{
public:
    [[nodiscard]] FileSaveOutcome SaveFile(std::string_view path, std::string_view bytes) override;
};

} // namespace kestrel
