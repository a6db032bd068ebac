#include "rom/RomImage.h"

#include <algorithm>

#include <QFile>

#include "definitions/AtomicFile.h"
#include "definitions/Error.h"

namespace quelmo {

namespace {

constexpr std::int64_t kReadChunk = 64 * 1024;

} // namespace

void LoadRomFile(const QString& fileName, RomImage& RomData) {
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        RaiseCannotOpenFile(fileName.toStdString());

    // Read to the end rather than trusting size(): some files (pipes, /proc)
    // report 0 but have content. One spare byte lets a regular file reach its
    // end without growing the buffer.
    RomImage buffer;
    SizeArray(buffer, std::max<std::int64_t>(file.size(), 0) + 1);
    std::int64_t used = 0;
    for (;;) {
        if (used == std::int64_t(buffer.size()))
            SizeArray(buffer, std::max<std::int64_t>(used * 2, kReadChunk));
        const qint64 got =
            file.read(reinterpret_cast<char*>(buffer.data()) + used, qint64(buffer.size()) - used);
        if (got < 0)
            RaiseStreamReadError();
        if (got == 0)
            break;
        used += got;
    }
    buffer.resize(std::size_t(used));

    // Only now, with the whole file in hand, is the old image given up.
    RomData.swap(buffer);
}

void SaveRomFile(const QString& fileName, const RomImage& RomData) {
    ReplaceFileAtomically(fileName, reinterpret_cast<const char*>(RomData.data()), RomData.size());
}

} // namespace quelmo
