#include "definitions/AtomicFile.h"

#include <QSaveFile>

#include "definitions/Error.h"

namespace quelmo {

void ReplaceFileAtomically(const QString& fileName, const char* data, std::size_t size) {
    // Unbuffered, and flushed before commit: Qt 6.4's commit() misses an error
    // that only shows when its own buffer is flushed, and would then rename a
    // short file over the original.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        RaiseCannotCreateFile(fileName.toStdString());
    std::size_t written = 0;
    while (written < size) {
        const qint64 put = file.write(data + written, qint64(size - written));
        if (put <= 0)
            break;
        written += std::size_t(put);
    }
    if (written != size || !file.flush() || file.error() != QFileDevice::NoError) {
        file.cancelWriting();
        RaiseStreamWriteError();
    }
    if (!file.commit())
        RaiseStreamWriteError();
}

} // namespace quelmo
