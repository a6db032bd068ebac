// SPDX-License-Identifier: GPL-3.0-or-later
// What quelmo-cli's commands share: failures, notes, opening the files and
// reading the options they have in common.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>

#include "editor/QuelmoDocument.h"
#include "export/Nametable.h"

namespace quelmo {

inline constexpr const char* kProgram = "quelmo-cli";

// --- Failures --------------------------------------------------------------------

// A command line the tool cannot follow; the text names what is wrong, and
// `command` the command whose line it was, if any.
struct UsageError {
    std::string text;
    std::string command;
};

[[noreturn]] void Usage(const std::string& text);

// --- Notes -----------------------------------------------------------------------

// Where notes that are not errors go: standard error, as RunCli is given it;
// null outside a run.
std::ostream* Notes();
void SetNotes(std::ostream* notes);

// Says on standard error when a save that did not finish left a copy of the
// file beside it: the file may then be incomplete. The window offers to
// restore it; here the user is told where it is.
void TellKeptCopy(const QString& path);

// Says on standard error which blocks lie beyond a nametable's places.
void TellBlocksLeftOut(std::size_t places, std::size_t count, const char* what);

// --- The files -------------------------------------------------------------------

// Opens both files as the window does, so that what it cannot open is
// refused alike: editing starts at level 0, in `palette` when given, else in
// the definition's colours. A definition file that does not exist would read
// as all defaults there; here it is an error, as it is surely a mistyped name.
std::unique_ptr<QuelmoDocument>
Open(const QString& definition, const QString& rom,
     const std::optional<std::array<std::uint8_t, 4>>& palette = std::nullopt);

// A ROM image read alone, telling of a kept copy beside it.
RomImage ReadRom(const QString& file);

// The level to work on, with its blocks and its tiles as opening there gives
// them.
void GoToLevel(QuelmoDocument& document, std::int32_t level);

// An output that is one of the files read (the same file, by device and
// inode, under any name) is refused before anything is written.
void RefuseInputAsOutput(const QString& output,
                         std::initializer_list<std::pair<QString, const char*>> inputs);
void RefuseInputAsOutput(const QString& output, const QuelmoDocument& document);

// The rooms of the current table; without them, an error that says so.
void RequireRooms(const QuelmoDocument& document);

// The position of the game's palettes of the current table; without them,
// an error that says so.
std::int64_t RequireGamePalettes(const QuelmoDocument& document);

// The attribute bytes of the current table's blocks as the image holds them
// (0 outside it), or nothing when the table has none.
std::optional<BlockAttributes> TableAttributes(const QuelmoDocument& document);

// --- Options ---------------------------------------------------------------------

QCommandLineOption ValueOption(const char* name, const char* valueName);
QCommandLineOption OutputOption(); // -o, --output OUT

// The value of option `name` as a whole number; a usage error otherwise.
std::int32_t WholeNumberOption(const QCommandLineParser& parser, const QString& name);

// The level to work on, checked against the definition: --level when given,
// else `fallback` (the level a table names), else 0. Without levels, 0.
std::int32_t ChooseLevel(const TSADataFileStr& def, const QCommandLineParser& parser,
                         std::optional<std::int32_t> fallback = std::nullopt);

// Four hex colour numbers, as typed into the palette boxes: "0F,27,02,16".
std::array<std::uint8_t, 4> ParsePalette(const QString& text);

// The rooms to a row of a map, when --columns gives them.
std::optional<int> MapColumns(const QCommandLineParser& parser);

// --- Output ----------------------------------------------------------------------

template <typename T> std::string JsonOrNull(const std::optional<T>& value) {
    return value ? std::to_string(*value) : std::string("null");
}

// Sentences quote the file's own bytes, which may not be UTF-8; they are
// shown as the window shows names.
std::string Shown(const std::string& bytes);

} // namespace quelmo
