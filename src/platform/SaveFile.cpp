// The QSaveFile saver (see SaveFile.h).
#include "platform/SaveFile.h"

#include <QByteArray>
#include <QFile>
#include <QSaveFile>
#include <QString>

namespace kestrel {

FileSaveOutcome CSaveFile::SaveFile(std::string_view path, std::string_view bytes)
{
    if (path.empty())
        return FileSaveOutcome::CannotOpen;
    // The name comes from the save-file choice in the system's encoding.
    const QString name = QFile::decodeName(QByteArray(path.data(), static_cast<qsizetype>(path.size())));
    QSaveFile file(name);
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return FileSaveOutcome::CannotOpen;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const qint64 n = file.write(bytes.data() + done, static_cast<qint64>(bytes.size() - done));
        if (n <= 0) {
            file.cancelWriting();
            return FileSaveOutcome::WriteFailed;
        }
        done += static_cast<std::size_t>(n);
    }
    // commit() flushes, syncs and renames; on failure the temporary file is
    // removed and the old file stays.
    return file.commit() ? FileSaveOutcome::Saved : FileSaveOutcome::WriteFailed;
}

} // namespace kestrel
