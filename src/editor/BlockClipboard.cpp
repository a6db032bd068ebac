// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockClipboard.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>

#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Carries a block over the clipboard in two forms, exact bytes and hex text. BlockMimeData puts
// both on; ReadBlockClip tries the bytes first and falls back to the text, which ParseBlockText
// cuts into lines and words, rids of directives and turns into tile numbers. The byte layout is
// spelled out in both BlockMimeData and ReadOwnForm, so a change to one needs the same change in
// the other and a new version number.
constexpr char kMimeVersion = 1;

QString MimeType() {
    return QString::fromLatin1(kBlockMimeType);
}

std::optional<BlockClip> ReadOwnForm(const QByteArray& bytes) {
    // The header is five bytes long, and this check lets the reads of bytes 1 to 4 below go ahead.
    if (bytes.size() < 5 || bytes[0] != kMimeVersion)
        return std::nullopt;
    BlockClip clip;
    // char may be signed, so without the cast a count of 200 could come out as -56.
    clip.rows = std::uint8_t(bytes[1]);
    clip.columns = std::uint8_t(bytes[2]);
    // The length must fit the shape exactly, 9 bytes for a 2 x 2 block, so a clip from here has
    // rows * columns cells.
    if (bytes.size() != 5 + qsizetype(clip.rows) * clip.columns)
        return std::nullopt;
    // The flag tells an attribute of 0 from no attribute, as byte 4 is 0 in both cases.
    if (bytes[3] & 1)
        clip.attribute = std::uint8_t(bytes[4]);
    clip.cells.assign(bytes.begin() + 5, bytes.end());
    return clip;
}

std::optional<std::uint8_t> ParseTileNumber(QString token) {
    if (token.startsWith(u'$'))
        token.remove(0, 1);
    else if (token.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        token.remove(0, 2);
    // The length is checked once the prefix is gone, so "$1F" passes and "1F0" does not; two hex
    // digits also keep the value within the byte it is cast to.
    if (token.isEmpty() || token.size() > 2)
        return std::nullopt;
    bool ok = false;
    const uint value = token.toUInt(&ok, 16);
    if (!ok)
        return std::nullopt;
    return std::uint8_t(value);
}

bool IsByteDirective(const QString& word) {
    static const QStringList kDirectives = {QStringLiteral(".byte"), QStringLiteral(".db"),
                                            QStringLiteral("db"), QStringLiteral(".dc.b")};
    return kDirectives.contains(word, Qt::CaseInsensitive);
}

QString ShapeText(int count, const char* one, const char* many) {
    return QStringLiteral("%1 %2").arg(count).arg(QString::fromLatin1(count == 1 ? one : many));
}

} // namespace

// Indexes the cells by the clip's shape, so they must number at least rows * columns.
QString BlockClipText(const BlockClip& clip) {
    QStringList lines;
    for (int r = 0; r < clip.rows; ++r) {
        QStringList numbers;
        for (int c = 0; c < clip.columns; ++c)
            numbers.append(QString::fromStdString(
                HexText(clip.cells[std::size_t(r) * std::size_t(clip.columns) + std::size_t(c)])));
        lines.append(numbers.join(u' '));
    }
    return lines.join(u'\n');
}

std::unique_ptr<QMimeData> BlockMimeData(const BlockClip& clip) {
    QByteArray bytes;
    bytes.append(kMimeVersion);
    // Each count takes one byte, so this form can describe shapes up to 255 x 255.
    bytes.append(char(clip.rows));
    bytes.append(char(clip.columns));
    bytes.append(char(clip.attribute ? 1 : 0));
    bytes.append(char(clip.attribute.value_or(0)));
    for (const std::uint8_t cell : clip.cells)
        bytes.append(char(cell));
    auto data = std::make_unique<QMimeData>();
    data->setData(MimeType(), bytes);
    data->setText(BlockClipText(clip));
    return data;
}

namespace {

// One line's words, the comment cut off; whether a space or a tab follows
// the first.
struct TextLine {
    QStringList words;
    bool spaceAfterFirst = false;
};

TextLine SplitLine(QString line) {
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,]+"));
    if (const qsizetype comment = line.indexOf(u';'); comment >= 0)
        line.truncate(comment);
    TextLine split;
    split.words = line.split(kSeparators, Qt::SkipEmptyParts);
    if (!split.words.isEmpty()) {
        // Finds where the first word ends in the uncut line, as the split has lost the separators.
        // In "db 85 86" that is index 2, a space; in "db,85" it is a comma, and the flag stays
        // false.
        const qsizetype end = line.indexOf(split.words.front()) + split.words.front().size();
        split.spaceAfterFirst = end < line.size() && (line[end] == u' ' || line[end] == u'\t');
    }
    return split;
}

// Drops a leading directive from a line that should hold `expected` numbers.
void DropDirective(TextLine& line, qsizetype expected) {
    if (line.words.isEmpty() || !IsByteDirective(line.words.front()))
        return;
    // Of the directives only "db" also reads as a number. With two numbers expected, "db 85 86"
    // has three words and loses its first, while "db 85" stays as the tiles $DB and $85.
    if (ParseTileNumber(line.words.front()) &&
        (!line.spaceAfterFirst || line.words.size() != expected + 1))
        return; // the tile $DB
    line.words.removeFirst();
}

} // namespace

std::optional<std::vector<std::uint8_t>> ParseBlockText(const QString& text, int rows, int columns,
                                                        CellOrderKind order) {
    if (text.size() > kLongestBlockText || rows <= 0 || columns <= 0)
        return std::nullopt;
    std::vector<TextLine> lines;
    for (const QString& line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        TextLine split = SplitLine(line);
        // A line of a directive alone is as blank as an empty one.
        if (split.words.size() == 1 && IsByteDirective(split.words.front()) &&
            !ParseTileNumber(split.words.front()))
            continue;
        if (!split.words.isEmpty())
            lines.push_back(std::move(split));
        // Gives up at the first line too many instead of splitting the rest of the text.
        if (qsizetype(lines.size()) > rows)
            return std::nullopt;
    }
    // A single line holds the whole block in the table's byte order.
    const bool oneLine = lines.size() == 1 && rows > 1;
    if (!oneLine && qsizetype(lines.size()) != rows)
        return std::nullopt;
    // A single line for a block of 2 rows and 3 columns must hold all 6 numbers.
    const qsizetype perLine = oneLine ? qsizetype(rows) * columns : columns;
    std::vector<std::uint8_t> read;
    read.reserve(std::size_t(rows) * std::size_t(columns));
    for (TextLine& line : lines) {
        DropDirective(line, perLine);
        if (line.words.size() != perLine)
            return std::nullopt;
        for (const QString& word : line.words) {
            const auto tile = ParseTileNumber(word);
            if (!tile)
                return std::nullopt;
            read.push_back(*tile);
        }
    }
    if (!oneLine || order == CellOrderKind::Rows)
        return read;
    // The single line ran down the columns, so it is turned into rows: for a 2 x 2 block, 1 2 3 4
    // becomes 1 3 2 4.
    std::vector<std::uint8_t> cells(read.size());
    for (int c = 0; c < columns; ++c)
        for (int r = 0; r < rows; ++r)
            cells[std::size_t(r) * std::size_t(columns) + std::size_t(c)] =
                read[std::size_t(c) * std::size_t(rows) + std::size_t(r)];
    return cells;
}

std::variant<BlockClip, QString> ReadBlockClip(const QMimeData* data, int rows, int columns,
                                               CellOrderKind order) {
    // A block of another shape in this form is not refused at once; the text beside it still gets
    // its try.
    if (data && data->hasFormat(MimeType())) {
        if (auto clip = ReadOwnForm(data->data(MimeType()));
            clip && clip->rows == rows && clip->columns == columns)
            return *std::move(clip);
    }
    // Text has no place for an attribute, so the clip comes without one and PasteBlock then leaves
    // the block's attribute as it is.
    if (data && data->hasText()) {
        if (auto cells = ParseBlockText(data->text(), rows, columns, order))
            return BlockClip{rows, columns, *std::move(cells), std::nullopt};
    }
    // The size is given columns first but the lines are rows: 2 rows of 4 columns read as 4×2
    // tiles, 2 lines of 4 numbers.
    return QStringLiteral("Paste Block takes a block of %1\u00D7%2 tiles: %3 of %4")
        .arg(columns)
        .arg(rows)
        .arg(ShapeText(rows, "line", "lines"),
             ShapeText(columns, "hex tile number", "hex tile numbers"));
}

QString PastedText(const BlockClip& clip) {
    constexpr std::size_t kMostCells = 64;
    QString text = QStringLiteral("Pasted");
    for (std::size_t k = 0; k < clip.cells.size(); ++k) {
        // Tested before the row separator is added, so a text cut at a row's end has no stray
        // slash before the ellipsis.
        if (k == kMostCells) {
            text += QStringLiteral(" \u2026");
            break;
        }
        if (k > 0 && clip.columns > 0 && k % std::size_t(clip.columns) == 0)
            text += QStringLiteral(" /");
        text += QStringLiteral(" $") + QString::fromStdString(HexText(clip.cells[k]));
    }
    return text;
}

} // namespace quelmo
