// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CliSupport.h"

#include <sys/stat.h>

#include <QFile>
#include <QFileInfo>

#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

// Gives the commands their common steps: opening the files, choosing a level, reading options and
// refusing what cannot be done. A mistake in the command line leaves through Usage as a
// UsageError, while a file or definition that lacks something raises a QuelmoError. A command
// calls Open first, then ChooseLevel and GoToLevel, and only then the helpers that ask about the
// current table. The pointer below is the one piece of shared state: it is not owned, and while it
// is null the notes are dropped silently.
std::ostream* notes = nullptr;

} // namespace

// Never returns, and callers lean on that: the code after a failed check goes on as if the value
// were good. `command` is left empty here.
void Usage(const std::string& text) {
    throw UsageError{text, {}};
}

std::ostream* Notes() {
    return notes;
}

// The stream must outlive its use here, so whoever sets it sets null again before the stream goes
// away.
void SetNotes(std::ostream* out) {
    notes = out;
}

// Only tells: the file is neither restored nor refused, and the caller goes on to read it as it
// is.
void TellKeptCopy(const QString& path) {
    const std::optional<QString> copy = FindKeptCopy(path);
    if (!copy || !notes)
        return;
    *notes << kProgram << ": a save of " << path.toStdString()
           << " did not finish; the file may be incomplete, and its content from before that "
              "save is in "
           << copy->toStdString() << " (open the file in Quelmo to restore it)\n";
}

// Blocks count from 0, so with 240 places and 256 blocks the note names blocks 240 to 255. The
// first test also ensures that `count` is at least 1 before 1 is taken from it.
void TellBlocksLeftOut(std::size_t places, std::size_t count, const char* what) {
    if (places >= count || !notes)
        return;
    *notes << kProgram << ": a nametable holds " << places << " blocks of this shape; blocks $"
           << BlockNumberText(std::int32_t(places)).toStdString() << " to $"
           << BlockNumberText(std::int32_t(count - 1)).toStdString() << " " << what << "\n";
}

std::unique_ptr<QuelmoDocument> Open(const QString& definition, const QString& rom,
                                     const std::optional<std::array<std::uint8_t, 4>>& palette) {
    if (!QFileInfo::exists(definition))
        RaiseCannotOpenFile(QFileInfo(definition).absoluteFilePath().toStdString());
    // Told before either file is opened, so the user learns of the copy even when an incomplete
    // file then fails to open.
    TellKeptCopy(QFileInfo(definition).absoluteFilePath());
    TellKeptCopy(QFileInfo(rom).absoluteFilePath());
    auto document = std::make_unique<QuelmoDocument>(nullptr, QuelmoDocument::FileWatching::Off);
    document->OpenDefinition(QFileInfo(definition).absoluteFilePath());
    // Set once the definition is open, as that brings colours of its own, and before the ROM is
    // opened.
    if (palette)
        document->SetPalette(*palette);
    document->OpenRom(QFileInfo(rom).absoluteFilePath());
    return document;
}

RomImage ReadRom(const QString& file) {
    const QString path = QFileInfo(file).absoluteFilePath();
    TellKeptCopy(path);
    RomImage rom;
    LoadRomFile(path, rom);
    return rom;
}

// The level is not checked here; it should come from ChooseLevel. Asking for the current level
// does nothing, so level 0 straight after Open costs no second opening.
void GoToLevel(QuelmoDocument& document, std::int32_t level) {
    if (level != document.CurrentLevel())
        document.OpenLevel(level);
}

void RefuseInputAsOutput(const QString& output,
                         std::initializer_list<std::pair<QString, const char*>> inputs) {
    struct stat out {};
    // An output that does not exist yet cannot be one of the inputs, so a failing stat lets it
    // pass.
    if (output.isEmpty() || ::stat(QFile::encodeName(output).constData(), &out) != 0)
        return;
    for (const auto& [input, what] : inputs) {
        struct stat in {};
        // Inode numbers are unique only within one device, so both must match. As stat follows
        // symbolic links, a link to the ROM is refused like the ROM itself, and so is a hard link
        // to it.
        if (::stat(QFile::encodeName(input).constData(), &in) == 0 && in.st_dev == out.st_dev &&
            in.st_ino == out.st_ino)
            throw QuelmoError("'" + output.toStdString() + "' is the " + what +
                              " being read; nothing was written. Choose another output file.");
    }
}

void RefuseInputAsOutput(const QString& output, const QuelmoDocument& document) {
    RefuseInputAsOutput(
        output, {{document.DefinitionFileName(), "definition"}, {document.RomFileName(), "ROM"}});
}

void RequireRooms(const QuelmoDocument& document) {
    if (!document.HasRooms())
        throw QuelmoError("The definition gives no rooms for this table: it has no RoomLocation.");
}

// Answers for the current level, so GoToLevel comes first.
std::int64_t RequireGamePalettes(const QuelmoDocument& document) {
    const auto position =
        BackgroundPalettePosition(document.TSADataFile(), document.CurrentLevel());
    if (!position)
        throw QuelmoError("The definition gives no game palettes for this table: it has no "
                          "BackgroundPaletteLocation.");
    return *position;
}

std::optional<BlockAttributes> TableAttributes(const QuelmoDocument& document) {
    if (!document.HasAttributes())
        return std::nullopt;
    BlockAttributes attributes;
    attributes.format =
        CurrentGamePalettes(document.TSADataFile(), document.CurrentLevel()).AttributeFormat;
    attributes.bytes.resize(document.TSABlocks().size());
    // Byte `b` belongs to block `b`. The position is dereferenced unchecked, which counts on
    // HasAttributes meaning that each block has one.
    for (std::size_t b = 0; b < attributes.bytes.size(); ++b)
        attributes.bytes[b] =
            ReadRomByte(document.RomData(), *document.AttributePositionOf(std::int32_t(b)));
    return attributes;
}

// The description stays empty because the help texts are written out by hand, as in RenderHelp.
QCommandLineOption ValueOption(const char* name, const char* valueName) {
    return QCommandLineOption(QString::fromLatin1(name), QString(), QString::fromLatin1(valueName));
}

QCommandLineOption OutputOption() {
    return QCommandLineOption(QStringList{QStringLiteral("o"), QStringLiteral("output")}, QString(),
                              QStringLiteral("OUT"));
}

// Base 10 is fixed, so "010" is 10 and "0x10" is refused, as are an empty text and a number too
// large for an int. Negative numbers pass: the range is for the caller to check.
std::int32_t WholeNumberOption(const QCommandLineParser& parser, const QString& name) {
    const QString text = parser.value(name);
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    if (!ok)
        Usage("--" + name.toStdString() + " needs a whole number, not '" + text.toStdString() +
              "'.");
    return value;
}

std::int32_t ChooseLevel(const TSADataFileStr& def, const QCommandLineParser& parser,
                         std::optional<std::int32_t> fallback) {
    if (!parser.isSet(QStringLiteral("level"))) {
        // Without levels the answer is 0 whatever `fallback` says, whereas an explicit --level is
        // refused further down, even --level 0.
        if (!LevelsInUse(def))
            return 0;
        // A definition with 8 levels takes 0 to 7; a table naming level 8 is refused here, and
        // --level can override it.
        if (fallback && (*fallback < 0 || *fallback >= def.NumberOfLevels))
            Usage("the table is of level " + std::to_string(*fallback) +
                  ", but the definition's levels are 0 to " +
                  std::to_string(def.NumberOfLevels - 1) + "; choose one with --level.");
        return fallback.value_or(0);
    }
    const std::int32_t level = WholeNumberOption(parser, QStringLiteral("level"));
    if (!LevelsInUse(def))
        Usage("--level: the definition has no levels.");
    if (level < 0 || level >= def.NumberOfLevels)
        Usage("--level " + std::to_string(level) + ": the definition's levels are 0 to " +
              std::to_string(def.NumberOfLevels - 1) + ".");
    return level;
}

std::array<std::uint8_t, 4> ParsePalette(const QString& text) {
    const QStringList parts = text.split(QLatin1Char(','));
    std::array<std::uint8_t, 4> bytes{};
    bool ok = parts.size() == 4;
    // `ok` starts false unless there are exactly four parts, so parts[i] is never read out of
    // range. The loop ends at the first bad part.
    for (int i = 0; ok && i < 4; ++i) {
        const QString part = parts[i].trimmed();
        const int value = part.toInt(&ok, 16);
        // Two digits at most keep the value within 0 to 255, so the cast below loses nothing:
        // "0F,27,02,16" gives 15, 39, 2 and 22. Signs are refused by hand because toInt would take
        // "+5".
        ok = ok && part.size() <= 2 && !part.startsWith(QLatin1Char('+')) &&
             !part.startsWith(QLatin1Char('-')) && value >= 0;
        bytes[std::size_t(i)] = std::uint8_t(value);
    }
    if (!ok)
        Usage("--palette needs four hex colour numbers such as 0F,27,02,16, not '" +
              text.toStdString() + "'.");
    return bytes;
}

// No value means that the caller picks the width itself; 0 and negative numbers never get out of
// here.
std::optional<int> MapColumns(const QCommandLineParser& parser) {
    if (!parser.isSet(QStringLiteral("columns")))
        return std::nullopt;
    const int columns = WholeNumberOption(parser, QStringLiteral("columns"));
    if (columns < 1)
        Usage("--columns must be 1 or more, not " + std::to_string(columns) + ".");
    return columns;
}

std::string Shown(const std::string& bytes) {
    return DecodeName(bytes).toStdString();
}

} // namespace quelmo
