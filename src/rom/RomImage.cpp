// SPDX-License-Identifier: GPL-3.0-or-later
#include "rom/RomImage.h"

#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "definitions/RegularFile.h"

namespace quelmo {

// Loads, copies and saves whole ROM images, leaving the disk work to the shared file helpers. The
// stamp that LoadRomFile hands out is what SaveRomFileOnto later passes on, so a load that is to
// be followed by such a save must ask for it.
void LoadRomFile(const QString& fileName, RomImage& RomData, FileStamp* stamp) {
    auto bytes = ReadRegularFile<RomImage>(fileName, kMaxRomBytes, "ROM files", stamp);
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    // Only now, with the whole file in hand, is the old image given up.
    RomData.swap(*bytes);
}

RomImage CopyOfRom(const RomImage& rom) {
    return RomImage(rom);
}

void SaveRomFile(const QString& fileName, const RomImage& RomData) {
    ReplaceFileAtomically(fileName, reinterpret_cast<const char*>(RomData.data()), RomData.size());
}

SaveOnto SaveRomFileOnto(const QString& fileName, const RomImage& RomData,
                         const std::vector<ChangedByte>& changes, const FileStamp& stamp) {
    // The full image and the list of changes go along together: `changes` must describe exactly
    // how RomData differs from the content read at `stamp`.
    return ReplaceFileOnto(fileName, reinterpret_cast<const char*>(RomData.data()), RomData.size(),
                           changes, stamp);
}

} // namespace quelmo
