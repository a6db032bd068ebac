// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/EditorSettings.h"

#include <algorithm>
#include <cstdio>

#include <sys/stat.h>

#include <QFile>
#include <QSet>
#include <QSettings>
#include <QStandardPaths>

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

const QString kCrcGroup = QStringLiteral("DefinitionByRomCRC32");
// In that group: its CRCs, the most recently remembered first.
const QString kCrcOrderKey = QStringLiteral("Order");

QString CrcText(std::uint32_t romCrc) {
    return QString::fromStdString(HexText(romCrc, 8));
}

QString CrcKey(std::uint32_t romCrc) {
    return kCrcGroup + QLatin1Char('/') + CrcText(romCrc);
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
    const QString crc = CrcText(romCrc);
    settings_.beginGroup(kCrcGroup);
    QStringList order = settings_.value(kCrcOrderKey).toStringList();
    // Every reload of the same pair comes here: nothing new, nothing written.
    if (!order.isEmpty() && order.front() == crc && settings_.value(crc) == definitionPath) {
        settings_.endGroup();
        return;
    }
    order.removeOne(crc);
    order.prepend(crc);
    settings_.setValue(crc, definitionPath);
    // Entries the order does not list (written before it was kept) count as
    // the oldest.
    const QStringList keys = settings_.childKeys();
    if (keys.size() != order.size() + 1) {
        const QSet<QString> listed(order.begin(), order.end());
        for (const QString& key : keys)
            if (key != kCrcOrderKey && !listed.contains(key))
                order.append(key);
    }
    while (order.size() > kMaxRememberedDefinitions)
        settings_.remove(order.takeLast());
    settings_.setValue(kCrcOrderKey, order);
    settings_.endGroup();
}

QString EditorSettings::OpenFolder(OpenDialogKind kind) const {
    return settings_.value(FolderKey(kind)).toString();
}

void EditorSettings::SetOpenFolder(OpenDialogKind kind, const QString& folder) {
    settings_.setValue(FolderKey(kind), folder);
}

QString UserSettingsPath() {
    // Where QSettings puts the native settings of organisation and
    // application "Quelmo" for the user.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Quelmo/Quelmo.conf");
}

namespace {

// Why the settings file is not to be used, or empty when it may be.
QString Refusal(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat link {};
    if (lstat(name.constData(), &link) != 0)
        return QString(); // missing: the first write makes it
    struct stat target {};
    const bool resolved = stat(name.constData(), &target) == 0;
    if (resolved && S_ISREG(target.st_mode))
        return QString();
    if (!S_ISLNK(link.st_mode))
        return QStringLiteral("it is not a regular file");
    return resolved ? QStringLiteral("it links to something that is not a regular file")
                    : QStringLiteral("it links to nothing");
}

} // namespace

std::unique_ptr<QSettings> OpenSettingsFile(const QString& path) {
    const QString refusal = Refusal(path);
    if (refusal.isEmpty())
        return std::make_unique<QSettings>(path, QSettings::NativeFormat);
    // Told once, though the window opens its settings more than once.
    static QString told;
    if (told != path) {
        told = path;
        std::fprintf(stderr, "quelmo: %s\n",
                     QStringLiteral("settings not read or saved: %1: %2")
                         .arg(path, refusal)
                         .toLocal8Bit()
                         .constData());
    }
    // No file can exist or be made below a device: QSettings keeps what is
    // set in memory, and reads and writes nothing.
    return std::make_unique<QSettings>(QStringLiteral("/dev/null/Quelmo.conf"),
                                       QSettings::NativeFormat);
}

std::unique_ptr<QSettings> OpenUserSettings() {
    return OpenSettingsFile(UserSettingsPath());
}

} // namespace quelmo
