// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorSettings.h"

#include <algorithm>

#include <QSettings>

#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Keeps a recent list, a definition path per ROM checksum and a folder per dialog kind in one
// QSettings store. The list is not edited in place: adding and removing read it whole, change the
// vector and write it back through WriteRecentPairs. The other values are single entries whose
// keys come from CrcKey and FolderKey, shared by reader and writer so that both meet at the same
// place.
const QString kRecentGroup = QStringLiteral("RecentPairs");
const QString kDefinitionKey = QStringLiteral("definition");
const QString kRomKey = QStringLiteral("rom");

QString CrcKey(std::uint32_t romCrc) {
    // The number is padded to eight digits, so 0x1A2B is kept under
    // "DefinitionByRomCRC32/00001A2B".
    return QStringLiteral("DefinitionByRomCRC32/") + QString::fromStdString(HexText(romCrc, 8));
}

QString FolderKey(OpenDialogKind kind) {
    return kind == OpenDialogKind::Definition ? QStringLiteral("OpenFolders/Definition")
                                              : QStringLiteral("OpenFolders/Rom");
}

} // namespace

std::vector<RecentPair> EditorSettings::RecentPairs() const {
    std::vector<RecentPair> pairs;
    const int count = settings_.beginReadArray(kRecentGroup);
    // The limit counts the pairs taken, not the entries read: one without a ROM is skipped and
    // leaves its place to a later one.
    for (int i = 0; i < count && int(pairs.size()) < kMaxRecentPairs; ++i) {
        settings_.setArrayIndex(i);
        RecentPair pair{settings_.value(kDefinitionKey).toString(),
                        settings_.value(kRomKey).toString()};
        if (!pair.rom.isEmpty())
            pairs.push_back(std::move(pair));
    }
    // Without this, later keys would be looked up inside the array.
    settings_.endArray();
    return pairs;
}

void EditorSettings::WriteRecentPairs(const std::vector<RecentPair>& pairs) {
    // Writing a shorter array over a longer one would leave the surplus entries in the store.
    settings_.remove(kRecentGroup);
    settings_.beginWriteArray(kRecentGroup, int(pairs.size()));
    for (int i = 0; i < int(pairs.size()); ++i) {
        settings_.setArrayIndex(i);
        settings_.setValue(kDefinitionKey, pairs[std::size_t(i)].definition);
        settings_.setValue(kRomKey, pairs[std::size_t(i)].rom);
    }
    settings_.endArray();
}

void EditorSettings::AddRecentPair(const RecentPair& pair) {
    std::vector<RecentPair> pairs = RecentPairs();
    std::erase_if(pairs, [&pair](const RecentPair& old) {
        // The second test works one way only: adding a lone ROM leaves its entries with a
        // definition in the list.
        return old == pair ||
               (!pair.definition.isEmpty() && old.definition.isEmpty() && old.rom == pair.rom);
    });
    pairs.insert(pairs.begin(), pair);
    if (pairs.size() > std::size_t(kMaxRecentPairs))
        pairs.resize(std::size_t(kMaxRecentPairs));
    WriteRecentPairs(pairs);
}

void EditorSettings::RemoveRecentPair(const RecentPair& pair) {
    std::vector<RecentPair> pairs = RecentPairs();
    std::erase(pairs, pair);
    WriteRecentPairs(pairs);
}

QString EditorSettings::RememberedDefinition(std::uint32_t romCrc) const {
    return settings_.value(CrcKey(romCrc)).toString();
}

void EditorSettings::RememberDefinition(std::uint32_t romCrc, const QString& definitionPath) {
    settings_.setValue(CrcKey(romCrc), definitionPath);
}

QString EditorSettings::OpenFolder(OpenDialogKind kind) const {
    return settings_.value(FolderKey(kind)).toString();
}

void EditorSettings::SetOpenFolder(OpenDialogKind kind, const QString& folder) {
    settings_.setValue(FolderKey(kind), folder);
}

} // namespace quelmo
