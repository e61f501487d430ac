// Saving a local file the user chose (the accounting export, the error
// log): the whole text goes to a temporary file beside the chosen one,
// which takes the chosen file's place only once every byte is on disk. A
// save that fails leaves the old file, if there was one, as it was, and no
// half-written file behind. The platform implements it (QSaveFile); tests
// keep the files in memory or use the platform's own.
#pragma once

#include <string_view>

namespace kestrel {

enum class FileSaveOutcome
{
    Saved,
    CannotOpen,  // the file (or its temporary neighbour) could not be created
    WriteFailed, // not every byte reached the disk, or the file could not take the old one's place
};

class IFileSaver
{
public:
    virtual ~IFileSaver() = default;
    // Writes bytes, byte for byte, as the file path (a local file name in
    // the system's encoding, as the save-file choice gives it).
    [[nodiscard]] virtual FileSaveOutcome SaveFile(std::string_view path, std::string_view bytes) = 0;
};

} // namespace kestrel
