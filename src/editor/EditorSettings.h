// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

class QSettings;

namespace quelmo {

// A definition and the ROM it was used with, as File > Open Recent lists
// them; `definition` is empty for a ROM that was opened alone.
struct RecentPair {
    QString definition;
    QString rom;

    bool operator==(const RecentPair&) const = default;
};

// The open dialogs whose folders are remembered apart.
enum class OpenDialogKind { Definition, Rom };

// What the editor remembers between sessions, kept in the given settings:
// the recent pairs, the definition last used with each ROM (by the CRC-32 of
// the ROM file) and the last folder of each open dialog.
class EditorSettings {
  public:
    static constexpr int kMaxRecentPairs = 8;
    // Definitions remembered by ROM CRC-32: every save of an edited ROM gives
    // it a new CRC, so the oldest are dropped past this many.
    static constexpr int kMaxRememberedDefinitions = 256;

    explicit EditorSettings(QSettings& settings) : settings_(settings) {}

    // Newest first, at most kMaxRecentPairs.
    std::vector<RecentPair> RecentPairs() const;
    // Puts `pair` first; an equal pair, and a lone-ROM entry of the same ROM
    // when `pair` has a definition, leave the list; the oldest fall off.
    void AddRecentPair(const RecentPair& pair);
    void RemoveRecentPair(const RecentPair& pair);

    // The definition last used with a ROM of this CRC-32, or empty.
    QString RememberedDefinition(std::uint32_t romCrc) const;
    // One entry per CRC, the newest first; past kMaxRememberedDefinitions
    // the least recently remembered go.
    void RememberDefinition(std::uint32_t romCrc, const QString& definitionPath);

    // The folder the open dialog of that kind last chose from, or empty.
    QString OpenFolder(OpenDialogKind kind) const;
    void SetOpenFolder(OpenDialogKind kind, const QString& folder);

  private:
    void WriteRecentPairs(const std::vector<RecentPair>& pairs);

    QSettings& settings_;
};

// The user's settings file, where QSettings puts an application's settings:
// <config folder>/Quelmo/Quelmo.conf.
QString UserSettingsPath();

// The settings in `path`, when it is a regular file, a link to one, or
// missing (it is made on the first write). Anything else (a FIFO, which would
// block the read; a device or a folder, which QSettings' save would replace by
// renaming its new file over it; a link to nothing) is neither read nor
// written: standard error says so, and what is set lasts until the program
// ends.
std::unique_ptr<QSettings> OpenSettingsFile(const QString& path);

// OpenSettingsFile(UserSettingsPath()).
std::unique_ptr<QSettings> OpenUserSettings();

} // namespace quelmo
