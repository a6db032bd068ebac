// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QString>

namespace quelmo {

// Where the definition for a ROM opened alone was found.
enum class DefinitionSource {
    Beside,     // <ROM base name>.ini in the ROM's folder
    Remembered, // the definition last used with a ROM of the same CRC-32
    Matching,   // an .ini in the ROM's folder whose RomCRC32 is the ROM's
};

struct FoundDefinition {
    QString path; // absolute
    DefinitionSource source = DefinitionSource::Beside;
};

// Looks for the definition of the ROM file `romPath`, whose bytes have the
// CRC-32 `romCrc`, in this order: "<ROM base name>.ini" beside it (whatever
// its RomCRC32 says; the check warns of a mismatch); `remembered`, when it
// names a file; then the .ini files beside the ROM, in name order, the first
// whose RomCRC32 equals `romCrc`. Files that cannot be read are passed over.
// Raises nothing but std::bad_alloc.
std::optional<FoundDefinition> FindDefinitionFor(const QString& romPath, std::uint32_t romCrc,
                                                 const QString& remembered);

// The RomCRC32 of a definition file's [General] section, with the limits of
// every definition read (a regular text file of at most kMaxDefinitionBytes),
// but read only up to the end of its first [General] section: a second one
// further on, which would count when the file is opened, is not looked for
// (the check of the opened file warns of a RomCRC32 for another ROM). Nothing
// when the file or the key is missing, unreadable or malformed.
std::optional<std::uint32_t> ReadRomCrc32(const QString& definitionPath);

// "found beside the ROM", "used before with this ROM", "its RomCRC32 matches".
QString DefinitionSourceText(DefinitionSource source);

} // namespace quelmo
