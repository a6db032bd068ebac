// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/BlockClipboard.h"

#include <QMimeData>
#include <QRegularExpression>
#include <QStringList>

#include "definitions/Notation.h"

namespace quelmo {

namespace {

// Turns one block of tile numbers into clipboard data and back, as a binary record and as plain
// text. BlockMimeData writes both forms from the same clip; ReadBlockClip tries the binary record
// through ReadOwnForm, then hands the text to ParseBlockText, and gives a message when neither
// fits. Both readers want an exact shape, so a caller gets a full block or nothing. BlockMimeData
// and ReadOwnForm share the byte order of the record and have to change together.
constexpr char kMimeVersion = 1;

QString MimeType() {
    return QString::fromLatin1(kBlockMimeType);
}

std::optional<BlockClip> ReadOwnForm(const QByteArray& bytes) {
    // The size is tested before a byte is indexed: the header takes bytes 0 to 4, and a shorter
    // buffer would be read past its end.
    if (bytes.size() < 5 || bytes[0] != kMimeVersion)
        return std::nullopt;
    BlockClip clip;
    // QByteArray holds char, which may be signed; without the cast a count of 200 would turn
    // negative.
    clip.rows = std::uint8_t(bytes[1]);
    clip.columns = std::uint8_t(bytes[2]);
    // A 2x2 clip has to be exactly 5 + 4 = 9 bytes long, so a cut or padded buffer is refused.
    if (bytes.size() != 5 + qsizetype(clip.rows) * clip.columns)
        return std::nullopt;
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
    // At most two hex digits are left here, so the value fits a byte: "$1F" gives 31, and "$"
    // alone is refused as empty.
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

std::optional<std::vector<std::uint8_t>> ParseBlockText(const QString& text, int rows,
                                                        int columns) {
    static const QRegularExpression kSeparators(QStringLiteral("[\\s,]+"));
    std::vector<std::uint8_t> cells;
    int lines = 0;
    for (QString line : text.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (const qsizetype comment = line.indexOf(u';'); comment >= 0)
            line.truncate(comment);
        QStringList tokens = line.split(kSeparators, Qt::SkipEmptyParts);
        if (!tokens.isEmpty() && IsByteDirective(tokens.front()))
            tokens.removeFirst();
        if (tokens.isEmpty())
            continue; // a blank line, or a comment alone
        // Lines too many end the read at once; lines too few show only after the loop.
        if (++lines > rows || tokens.size() != columns)
            return std::nullopt;
        for (const QString& token : tokens) {
            const auto tile = ParseTileNumber(token);
            if (!tile)
                return std::nullopt;
            cells.push_back(*tile);
        }
    }
    if (lines != rows)
        return std::nullopt;
    return cells;
}

std::variant<BlockClip, QString> ReadBlockClip(const QMimeData* data, int rows, int columns) {
    if (data && data->hasFormat(MimeType())) {
        if (auto clip = ReadOwnForm(data->data(MimeType()));
            clip && clip->rows == rows && clip->columns == columns)
            return *std::move(clip);
    }
    if (data && data->hasText()) {
        // Text carries no attribute, so the clip has none and a paste leaves the block's attribute
        // alone.
        if (auto cells = ParseBlockText(data->text(), rows, columns))
            return BlockClip{rows, columns, *std::move(cells), std::nullopt};
    }
    return QStringLiteral("Paste Block takes a block of %1\u00D7%2 tiles: %3 of %4")
        .arg(columns)
        .arg(rows)
        .arg(ShapeText(rows, "line", "lines"),
             ShapeText(columns, "hex tile number", "hex tile numbers"));
}

} // namespace quelmo
