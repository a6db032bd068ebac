// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/DefinitionLookup.h"

#include <algorithm>
#include <string>
#include <string_view>

#include <QDir>
#include <QFileInfo>

#include "definitions/Definition.h"
#include "definitions/DefinitionKeys.h"
#include "definitions/IniFile.h"
#include "definitions/Notation.h"
#include "definitions/RegularFile.h"

namespace quelmo {

namespace {

// Finds the definition file that belongs to a ROM by trying three places and stopping at the first
// hit. FindDefinitionFor settles the first two with a plain file test, and only then opens the
// folder's .ini files one by one through ReadRomCrc32. That reader turns its failures, lack of
// memory apart, into an empty result, so a bad file costs its own turn and not the search.
bool IsFile(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isFile();
}

} // namespace

std::optional<std::uint32_t> ReadRomCrc32(const QString& definitionPath) {
    try {
        const auto bytes =
            ReadRegularFile<std::string>(definitionPath, kMaxDefinitionBytes, "definition files");
        // The search runs on a lower-cased copy, so the key is found however it is written. It is
        // only a filter: a mention elsewhere in the file still goes on to the parser.
        if (!bytes || AsciiLowerCase(*bytes).find("romcrc32") == std::string::npos)
            return std::nullopt;
        const MemIniFile ini = MemIniFile::FromBytes(*bytes);
        const auto value = ini.Value(kGeneralSection, key::RomCRC32.name);
        if (!value)
            return std::nullopt;
        return std::uint32_t(StrToInt("$" + *value));
    } catch (const std::bad_alloc&) {
        // std::bad_alloc is a std::exception too, so its handler has to stand first.
        throw;
    } catch (const std::exception&) {
        return std::nullopt; // a file that cannot be read is no match
    }
}

std::optional<FoundDefinition> FindDefinitionFor(const QString& romPath, std::uint32_t romCrc,
                                                 const QString& remembered) {
    const QFileInfo rom(romPath);
    const QDir folder = rom.absoluteDir();
    // Only the last suffix is dropped: "game.v1.nes" looks for "game.v1.ini".
    const QString beside = folder.absoluteFilePath(rom.completeBaseName() + QStringLiteral(".ini"));
    if (IsFile(beside))
        return FoundDefinition{beside, DefinitionSource::Beside};
    if (IsFile(remembered))
        return FoundDefinition{QFileInfo(remembered).absoluteFilePath(),
                               DefinitionSource::Remembered};
    const QStringList candidates =
        folder.entryList({QStringLiteral("*.ini")}, QDir::Files | QDir::Readable, QDir::Name);
    for (const QString& name : candidates) {
        const QString path = folder.absoluteFilePath(name);
        // An empty optional equals no number, so a file without a usable key does not match even a
        // CRC of 0.
        if (ReadRomCrc32(path) == romCrc)
            return FoundDefinition{path, DefinitionSource::Matching};
    }
    return std::nullopt;
}

QString DefinitionSourceText(DefinitionSource source) {
    switch (source) {
    case DefinitionSource::Beside:
        return QStringLiteral("found beside the ROM");
    case DefinitionSource::Remembered:
        return QStringLiteral("used before with this ROM");
    case DefinitionSource::Matching:
        return QStringLiteral("its RomCRC32 matches");
    }
    return QString();
}

} // namespace quelmo
