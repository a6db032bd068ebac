// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TiledMap.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include <QByteArray>
#include <QXmlStreamReader>
#include <zlib.h>

#include "export/ExportFormats.h"
#include "export/ImageExport.h"
#include "render/BlockSheet.h"

namespace quelmo {

namespace {

// Throws for its callers, and as it never returns they may read an optional right after the check
// that refuses its absence, as ReadCsv does with `*value`.
[[noreturn]] void Refuse(const std::string& text) {
    throw QuelmoError(text);
}

// Just 1 takes the bare word: 1 gives "1 cell", 0 gives "0 cells". The plural is a plain "s", so
// the word passed must form it that way.
std::string Plural(std::int64_t n, const char* word) {
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
}

// The length test must come first: without it a name shorter than the ending would put the start
// of the comparison before the text. tolower needs the cast to unsigned char because a negative
// char is outside its domain.
bool EndsWithNoCase(std::string_view text, std::string_view end) {
    return text.size() >= end.size() &&
           std::equal(end.begin(), end.end(), text.end() - std::ptrdiff_t(end.size()),
                      [](char a, char b) {
                          return std::tolower(static_cast<unsigned char>(a)) ==
                                 std::tolower(static_cast<unsigned char>(b));
                      });
}

// Escapes text for an attribute in double quotes, which is why a single quote may stay as it is.
// Each character of the input is looked at once, so the "&" of an entity just written is not
// escaped again.
std::string XmlEscaped(std::string_view text) {
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// The grid's rows, each cell written by `cell`, joined as Tiled joins them:
// commas within a row, `rowEnd` after each row but the last, "\n" after it.
template <typename CellText>
std::string GridText(const std::vector<int>& cells, const RoomMapShape& shape, const char* rowEnd,
                     CellText cell) {
    // The reserve below is an estimate of three digits and a comma a cell; the string grows past
    // it if need be.
    std::string out;
    out.reserve(cells.size() * 4);
    // Holds the longest int, "-2147483648" with its 11 characters, so to_chars cannot run out of
    // room and its error is not looked at.
    char digits[16];
    for (std::int64_t r = 0; r < shape.height; ++r) {
        for (std::int64_t c = 0; c < shape.width; ++c) {
            if (c)
                out += ',';
            const int value = cell(cells[std::size_t(r * shape.width + c)]);
            out.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
        }
        // A CSV file and a TMX layer differ just here. A 2 x 2 grid 1,6 / 0,3 is "1,6\n0,3\n" with
        // the row end "\n", and "1,6,\n0,3\n" with ",\n".
        out += r + 1 < shape.height ? rowEnd : "\n";
    }
    return out;
}

// --- Reading ---------------------------------------------------------------------

// A tile layer as the file gives it: its size and its cells row by row, as
// tile ids (TMX) or block numbers with -1 for none (CSV).
struct MapLayer {
    // Both sizes are what the file claims until CheckShape has matched them to the rooms; no cell
    // values are stored before that.
    std::int64_t width = 0;
    std::int64_t height = 0;
    // 64 bits wide, since a TMX id goes up to 4294967295 with its flip bits and a CSV cell down to
    // -1.
    std::vector<std::int64_t> values;
    // TMX: the first tileset's firstgid, and the next firstgid above it.
    bool tmx = false;
    std::int64_t firstGid = 1;
    // An exclusive upper bound for the first tileset's ids. The maximum stands for no tileset
    // above it, which leaves the ids unbounded here; ReadRoomMap still holds the block to 255.
    std::int64_t nextGid = std::numeric_limits<std::int64_t>::max();
};

// The rooms laid out, as a sentence: "8 rooms of 16 x 15 cells, 8 to a row".
std::string LaidOut(const RoomLayout& layout, const RoomMapShape& shape) {
    return Plural(layout.Count, "room") + " of " + std::to_string(layout.Width) + " x " +
           std::to_string(layout.Height) + " cells, " + std::to_string(shape.columns) + " to a row";
}

// Both readers call this before they reserve or index by the map's size. After it the width and
// height equal those worked out from the rooms, so a size made up in the file cannot drive an
// allocation, and ReadRoomMap can find the rooms at the places the export gives them.
void CheckShape(const MapLayer& map, const RoomLayout& layout, const RoomMapShape& shape) {
    if (map.width != shape.width)
        Refuse("The map is " + Plural(map.width, "cell") + " wide; " + LaidOut(layout, shape) +
               ", make " + std::to_string(shape.width) +
               " (choose the rooms to a row with --columns).");
    if (map.height != shape.height)
        Refuse("The map is " + Plural(map.height, "cell") + " high; " + LaidOut(layout, shape) +
               ", make " + std::to_string(shape.height) + ".");
}

// Blanks around the number are dropped, those inside it are not: " -1\r" is -1, while "1 2", "+3"
// and "7x" give nothing. from_chars stops at the first character it cannot use, so the end is
// compared as well as the error; a number too large for 64 bits also gives nothing.
std::optional<std::int64_t> WholeNumber(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' ||
                             text.back() == '\n'))
        text.remove_suffix(1);
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// Cuts the text at 40 characters, so that a damaged file cannot fill the message with one huge
// field.
std::string Quoted(std::string_view text) {
    constexpr std::size_t kMost = 40;
    std::string shown(text.substr(0, kMost));
    if (text.size() > kMost)
        shown += "...";
    return "'" + shown + "'";
}

// Tiled's CSV export: a line per row, cells joined by commas.
MapLayer ReadCsv(std::string_view text, const RoomLayout& layout, const RoomMapShape& shape) {
    MapLayer map;
    std::vector<std::string_view> lines;
    // Stepping past the newline ends the loop when the text ends in one, so a final "\n" adds no
    // empty line. The "\r" of a Windows line end is cut off before the line is kept.
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.push_back(line);
        at = end + 1;
    }
    // Blank lines are dropped at the end alone. One in the middle still counts as a row, so that
    // the rows below it do not move up unnoticed.
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    map.height = std::int64_t(lines.size());
    // The first line sets the width, one more than its commas: "4,-1,7" is 3 cells. The rows are
    // held to that width one by one in the loop below, after the shape as a whole has been
    // checked.
    map.width =
        lines.empty() ? 0 : std::int64_t(std::count(lines[0].begin(), lines[0].end(), ',')) + 1;
    CheckShape(map, layout, shape);
    map.values.reserve(std::size_t(map.width * map.height));
    for (std::size_t r = 0; r < lines.size(); ++r) {
        const std::string_view line = lines[r];
        const std::int64_t count = std::int64_t(std::count(line.begin(), line.end(), ',')) + 1;
        if (count != map.width)
            Refuse("Map row " + std::to_string(r) + " has " + Plural(count, "cell") +
                   "; the map is " + std::to_string(map.width) + " wide.");
        std::int64_t column = 0;
        // Runs while `at` is no greater than the size, so that an empty field after a last comma
        // is visited too. In "1," the second field starts at 2, the size, is empty and is refused;
        // for a line without it, `at` ends at size + 1.
        for (std::size_t at = 0; at <= line.size(); ++column) {
            const std::size_t end = std::min(line.find(',', at), line.size());
            const std::string_view field = line.substr(at, end - at);
            const auto value = WholeNumber(field);
            // The limits keep a value within a byte or at -1, so ReadRoomMap can take any negative
            // CSV value as an empty cell.
            if (!value || *value < -1 || *value > 255)
                Refuse("Map row " + std::to_string(r) + ", column " + std::to_string(column) +
                       " is " + Quoted(field) +
                       "; a cell holds a block number from 0 to 255, or -1 for none.");
            map.values.push_back(*value);
            at = end + 1;
        }
    }
    return map;
}

std::string Attribute(const QXmlStreamReader& xml, const char* name) {
    return xml.attributes().value(QLatin1String(name)).toString().toStdString();
}

// Tells a missing attribute from a bad one: missing gives nothing, and the caller picks the
// default with value_or, while text that is no number, or a negative one, is refused.
std::optional<std::int64_t> NumberAttribute(const QXmlStreamReader& xml, const char* name) {
    if (!xml.attributes().hasAttribute(QLatin1String(name)))
        return std::nullopt;
    const std::string text = Attribute(xml, name);
    const auto value = WholeNumber(text);
    if (!value || *value < 0)
        Refuse("The map's \"" + std::string(name) + "\" is " + Quoted(text) +
               "; it must be a whole number.");
    return value;
}

// Unpacks zlib or gzip data to at most `most` bytes.
QByteArray Inflate(const QByteArray& packed, bool gzip, std::size_t most) {
    // Zeroed, so that zlib uses its own allocator and starts with no input.
    z_stream stream{};
    // 15 is the largest window, which can read data packed with any smaller one; adding 16 makes
    // zlib expect a gzip header and trailer in place of its own.
    if (inflateInit2(&stream, gzip ? 15 + 16 : 15) != Z_OK)
        Refuse("Out of memory");
    QByteArray out(qsizetype(most + 1), '\0'); // one more shows that there is more
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    // With Z_FINISH one call does the whole job: it gives Z_STREAM_END when the stream ended
    // within the buffer and another result when the input or the room ran out.
    const int result = inflate(&stream, Z_FINISH);
    const std::size_t made = stream.total_out;
    // Freed before the checks below, because Refuse throws and the decoder's memory would
    // otherwise be lost.
    inflateEnd(&stream);
    const char* name = gzip ? "gzip" : "zlib";
    // Tested before the result: data too long for the buffer does not reach its end either and
    // would be called damaged. For 8 cells `most` is 32 and the buffer 33 bytes, so a 33rd byte
    // made shows the excess without unpacking the rest.
    if (made > most)
        Refuse(std::string("The layer's ") + name + " data unpacks to more than the map's " +
               std::to_string(most / 4) + " cells.");
    if (result != Z_STREAM_END)
        Refuse(std::string("The layer's ") + name + " data is damaged or cut short.");
    // Data that ends early but whole passes here with its shorter length; ReadData then compares
    // that with the cells.
    out.resize(qsizetype(made));
    return out;
}

// The cells of a <data> element whose text is `text`.
void ReadData(MapLayer& map, const std::string& encoding, const std::string& compression,
              const QString& text) {
    // ReadTmx has passed the size through CheckShape by now, so this product is the rooms' own
    // cell count and can bound what is unpacked and reserved below.
    const std::size_t cells = std::size_t(map.width * map.height);
    if (encoding == "csv") {
        if (!compression.empty())
            Refuse("The layer's csv data is compressed with \"" + compression +
                   "\"; csv data is never compressed.");
        const QByteArray bytes = text.toLatin1();
        const std::string_view all(bytes.constData(), std::size_t(bytes.size()));
        // Counted before anything is stored. Text of blanks alone is 0 cells, not the 1 that
        // "commas plus one" would give.
        std::size_t count = all.find_first_not_of(" \t\r\n") == std::string_view::npos
                                ? 0
                                : std::size_t(std::count(all.begin(), all.end(), ',')) + 1;
        // Tiled ends no row with a comma but the last; a comma there anyway
        // leaves an empty field at the end, which is not a cell.
        const std::size_t last = all.find_last_not_of(" \t\r\n");
        // For example "1,2,\n3,4,\n" has 4 commas, which makes 5 fields, less the empty last one:
        // 4 cells.
        if (last != std::string_view::npos && all[last] == ',')
            --count;
        if (count != cells)
            Refuse("The layer's data holds " + Plural(std::int64_t(count), "cell") +
                   "; the layer is " + std::to_string(map.width) + " x " +
                   std::to_string(map.height) + ", " + std::to_string(cells) + ".");
        map.values.reserve(cells);
        // Ends by the number of cells, not by the text, so the empty field after a closing comma
        // is never read. Row breaks need no care: they stay in the next field, as in "\n3", and
        // WholeNumber trims them.
        for (std::size_t at = 0; map.values.size() < cells;) {
            const std::size_t end = std::min(all.find(',', at), all.size());
            const std::string_view field = all.substr(at, end - at);
            const auto value = WholeNumber(field);
            const std::int64_t i = std::int64_t(map.values.size());
            // The limit is that of an unsigned 32-bit id, flip bits included, so that a flipped
            // tile gets through to the clearer message of ReadRoomMap.
            if (!value || *value < 0 || *value > std::int64_t(0xFFFFFFFF))
                Refuse("Map row " + std::to_string(i / map.width) + ", column " +
                       std::to_string(i % map.width) + " is " + Quoted(field) +
                       "; a tile id is a whole number from 0 to 4294967295.");
            map.values.push_back(*value);
            at = end + 1;
        }
        return;
    }
    if (encoding != "base64")
        Refuse("The layer's data is encoded as \"" + encoding + "\"; Quelmo reads csv and base64.");
    if (!compression.empty() && compression != "zlib" && compression != "gzip")
        Refuse("The layer's data is compressed with \"" + compression +
               "\"; Quelmo reads zlib, gzip and uncompressed base64.");
    QByteArray base64 = text.toLatin1();
    // The decoder is told to stop at any character that is not base64, and the element's text may
    // have line breaks and indents around or within the data, so blanks are taken out first.
    base64.replace(' ', "").replace('\n', "").replace('\r', "").replace('\t', "");
    const auto decoded =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        Refuse("The layer's base64 data is not base64.");
    const QByteArray bytes =
        compression.empty() ? *decoded : Inflate(*decoded, compression == "gzip", cells * 4);
    // Needed for the three forms alike: uncompressed data has had no size check yet, and Inflate
    // refuses too much but not too little. The loop below reads 4 bytes a cell without looking at
    // the end.
    if (std::size_t(bytes.size()) != cells * 4)
        Refuse("The layer's data holds " + Plural(bytes.size(), "byte") + "; its " +
               std::to_string(cells) + " cells need " + std::to_string(cells * 4) + ".");
    map.values.reserve(cells);
    // Read as unsigned bytes and widened to 32 bits before the shifts, so that a top byte of 0x80
    // or more does not make the id negative. The bytes 05 01 00 00 give 5 + 256 = 261.
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.constData());
    for (std::size_t i = 0; i < cells; ++i, b += 4) // little-endian 32-bit ids
        map.values.push_back(std::int64_t(std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                                          std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24));
}

[[noreturn]] void RefuseXml(const QXmlStreamReader& xml) {
    Refuse("The map is not well-formed XML: " + xml.errorString().toStdString() + " (line " +
           std::to_string(xml.lineNumber()) + ", column " + std::to_string(xml.columnNumber()) +
           ").");
}

MapLayer ReadTmx(std::string_view bytes, const RoomLayout& layout, const RoomMapShape& shape,
                 const std::string& wanted) {
    // The array refers to `bytes` without copying them, so they must stay alive and unchanged
    // while the reader is in use.
    QXmlStreamReader xml(QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())));
    MapLayer map;
    map.tmx = true;
    // Filled as the tilesets are met. The loop ends with the layer it reads, so these are the
    // tilesets that stand before that layer.
    std::vector<std::int64_t> firstGids;
    std::vector<std::string> layerNames;
    std::int64_t mapWidth = 0, mapHeight = 0;
    bool sawMap = false;
    bool found = false; // the layer read
    while (!xml.atEnd()) {
        // A parse error is no start element either; it makes atEnd() true, which ends the loop,
        // and is reported after it.
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QStringView element = xml.name();
        if (!sawMap) {
            if (element != QLatin1String("map"))
                Refuse("The file is not a TMX map: its first element is <" +
                       element.toString().toStdString() + ">, not <map>.");
            sawMap = true;
            if (Attribute(xml, "infinite") == "1")
                Refuse("The map is infinite; Quelmo reads maps of a fixed size.");
            // The size for a layer that gives none of its own. If neither has one it is 0, which
            // CheckShape compares with the rooms like any other size.
            mapWidth = NumberAttribute(xml, "width").value_or(0);
            mapHeight = NumberAttribute(xml, "height").value_or(0);
            continue;
        }
        if (element == QLatin1String("tileset")) {
            firstGids.push_back(NumberAttribute(xml, "firstgid").value_or(1));
            // Passes over the tileset's content, so that nothing nested in it is taken for a part
            // of the map.
            xml.skipCurrentElement();
            continue;
        }
        // Other elements are entered, not skipped, so a layer inside a group is found as well.
        if (element != QLatin1String("layer"))
            continue;
        const std::string name = Attribute(xml, "name");
        // With no name wanted the first layer is taken; with one, the first that bears it. The
        // names passed by are kept for the message when none matches.
        if (!wanted.empty() && name != wanted) {
            layerNames.push_back(name);
            xml.skipCurrentElement();
            continue;
        }
        found = true;
        map.width = NumberAttribute(xml, "width").value_or(mapWidth);
        map.height = NumberAttribute(xml, "height").value_or(mapHeight);
        CheckShape(map, layout, shape);
        // The layer's <data>; its other children (properties) are skipped.
        while (xml.readNextStartElement()) {
            if (xml.name() != QLatin1String("data")) {
                xml.skipCurrentElement();
                continue;
            }
            const std::string encoding = Attribute(xml, "encoding");
            const std::string compression = Attribute(xml, "compression");
            // Without an encoding the cells are child elements and are counted one by one; with
            // one they are a single text, which ReadData counts.
            if (encoding.empty()) { // one <tile gid=".."/> per cell
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("chunk"))
                        Refuse("The layer's data is in chunks, as an infinite map's is; Quelmo "
                               "reads maps of a fixed size.");
                    if (xml.name() == QLatin1String("tile")) {
                        // Tested before the push, so a layer with too many tiles is refused at the
                        // first extra one and the list never outgrows the map.
                        if (map.values.size() == std::size_t(map.width * map.height))
                            Refuse("The layer's data holds more than its " +
                                   std::to_string(map.width * map.height) + " cells.");
                        // A tile without a gid is an empty cell, id 0.
                        map.values.push_back(NumberAttribute(xml, "gid").value_or(0));
                    }
                    // Moves to the end of this child; otherwise the next call would look for
                    // elements inside it rather than for the next tile.
                    xml.skipCurrentElement();
                }
                if (map.values.size() != std::size_t(map.width * map.height))
                    Refuse("The layer's data holds " +
                           Plural(std::int64_t(map.values.size()), "cell") + "; the layer is " +
                           std::to_string(map.width) + " x " + std::to_string(map.height) + ", " +
                           std::to_string(map.width * map.height) + ".");
            } else {
                // A child element within the text, such as a chunk, makes this stop with
                // UnexpectedElementError. That is told apart first, since the file may be
                // well-formed and the XML message would mislead.
                const QString text =
                    xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
                if (xml.error() == QXmlStreamReader::UnexpectedElementError)
                    Refuse("The layer's data is in chunks or elements, not " + encoding +
                           " text; Quelmo reads maps of a fixed size.");
                ReadData(map, encoding, compression, text);
            }
            break;
        }
        // Comes before the check for missing data, because a file that breaks off inside the layer
        // also leaves cells out and the XML error is the real reason.
        if (xml.hasError())
            RefuseXml(xml);
        if (map.values.size() != std::size_t(map.width * map.height))
            Refuse("The map's layer \"" + name + "\" has no data.");
        // Nothing after this layer is parsed, so neither later layers nor errors further down have
        // any effect.
        break;
    }
    // The order of these checks picks the message: broken XML can also be why no map or no layer
    // was seen, so it is reported first.
    if (xml.hasError())
        RefuseXml(xml);
    if (!sawMap)
        Refuse("The file is not a TMX map: it has no <map> element.");
    if (!found) {
        if (wanted.empty())
            Refuse("The map has no tile layer.");
        std::string names;
        for (const std::string& n : layerNames)
            names += (names.empty() ? "\"" : ", \"") + n + "\"";
        Refuse("The map has no tile layer named \"" + wanted + "\"" +
               (names.empty() ? std::string(".") : "; its tile layers are " + names + "."));
    }
    // The ids of the first tileset run up to the nearest firstgid above its own, in whatever order
    // the others stand: with 1, 257 and 129 the range is 1 to 128. With no tileset the defaults
    // stay, so id 1 is block 0.
    if (!firstGids.empty()) {
        map.firstGid = firstGids.front();
        for (const std::int64_t gid : firstGids)
            if (gid > map.firstGid)
                map.nextGid = std::min(map.nextGid, gid);
    }
    return map;
}

// Tiled keeps a tile's flips and turns in the top four bits of its id.
constexpr std::int64_t kFlipBits = 0xF0000000;

} // namespace

std::optional<MapFormat> MapFormatOfName(std::string_view fileName) {
    // Rows of the table without a map format are passed over, even if the file's name has their
    // ending.
    for (const ExportFormatRow& row : kExportFormats) {
        if (row.map && EndsWithNoCase(fileName, row.suffix))
            return row.map;
    }
    return std::nullopt;
}

RoomMapShape RoomMapShapeOf(const RoomLayout& layout, std::optional<int> columns) {
    if (columns && *columns < 1)
        Refuse("There must be 1 or more rooms to a row, not " + std::to_string(*columns) + ".");
    RoomMapShape shape;
    // A layout without rooms still gets one column, because the column count is the divisor below.
    shape.columns = columns.value_or(std::max<std::int32_t>(layout.Count, 1));
    // Rounds up, so a last row that is partly filled counts: 8 rooms at 3 to a row make (8 + 2) /
    // 3 = 3 rows. The products are taken in 64 bits, so that a large column count does not
    // overflow an int.
    shape.rows = (std::int64_t(layout.Count) + shape.columns - 1) / shape.columns;
    shape.width = std::int64_t(shape.columns) * layout.Width;
    shape.height = shape.rows * layout.Height;
    return shape;
}

std::vector<int> RoomMapCells(std::span<const std::uint8_t> rom, const RoomLayout& layout,
                              const RoomMapShape& shape) {
    // Filled with -1 beforehand, which is what the places after the last room keep, as no room is
    // copied there.
    std::vector<int> cells(std::size_t(shape.width * shape.height), -1);
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> own = ReadRoom(rom, layout, room);
        // With 3 rooms of 16 x 15 cells to a row, room 4 starts at column 1 * 16 = 16 and row 1 *
        // 15 = 15, which is index 15 * 48 + 16 = 736. ReadRoomMap uses the same sums, so a change
        // to one must be made to both.
        const std::int64_t left = std::int64_t(room % shape.columns) * layout.Width;
        const std::int64_t top = std::int64_t(room / shape.columns) * layout.Height;
        for (int r = 0; r < layout.Height; ++r)
            std::copy_n(own.begin() + std::ptrdiff_t(r) * layout.Width, layout.Width,
                        cells.begin() + std::ptrdiff_t((top + r) * shape.width + left));
    }
    return cells;
}

// An empty cell, -1, names no block and is not counted.
std::int64_t CountCellsBeyond(const std::vector<int>& cells, std::int64_t blockCount) {
    return std::count_if(cells.begin(), cells.end(),
                         [&](int cell) { return cell >= 0 && cell >= blockCount; });
}

std::string RoomMapCsv(const std::vector<int>& cells, const RoomMapShape& shape) {
    return GridText(cells, shape, "\n", [](int cell) { return cell; });
}

std::string RoomMapTmx(const std::vector<int>& cells, const RoomMapShape& shape,
                       const MapTileset& tileset) {
    // Written into both the map and the tileset, so that the grid and the tiles have one size.
    const std::string tileSize = "tilewidth=\"" + std::to_string(tileset.tileWidth) +
                                 "\" tileheight=\"" + std::to_string(tileset.tileHeight) + "\"";
    const std::string size = "width=\"" + std::to_string(shape.width) + "\" height=\"" +
                             std::to_string(shape.height) + "\"";
    // The ids belong together: the layer has id 1, so nextlayerid is 2, and firstgid 1 is what the
    // cell + 1 below relies on. The image name is the one text from the caller and is therefore
    // escaped.
    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<map version=\"1.10\" orientation=\"orthogonal\" renderorder=\"right-down\" " +
        size + " " + tileSize +
        " infinite=\"0\" nextlayerid=\"2\" nextobjectid=\"1\">\n"
        " <tileset firstgid=\"1\" name=\"blocks\" " +
        tileSize + " tilecount=\"" + std::to_string(tileset.count) + "\" columns=\"" +
        std::to_string(tileset.columns) + "\">\n" + "  <image source=\"" +
        XmlEscaped(tileset.image) + "\" width=\"" + std::to_string(tileset.imageWidth) +
        "\" height=\"" + std::to_string(tileset.imageHeight) + "\"/>\n" + " </tileset>\n" +
        " <layer id=\"1\" name=\"Rooms\" " + size + ">\n" + "  <data encoding=\"csv\">\n";
    // Adding 1 turns block 0 into id 1, the tileset's first, and the empty -1 into 0, which is no
    // tile in TMX. ReadRoomMap undoes it by taking off the file's firstgid.
    out += GridText(cells, shape, ",\n", [](int cell) { return cell + 1; });
    out += "</data>\n </layer>\n</map>\n";
    return out;
}

RoomMapFiles MakeRoomMapFiles(MapFormat format, std::span<const std::uint8_t> rom,
                              const RoomLayout& layout, std::optional<int> columns,
                              const BlockTable& blocks, const PaletteStrips& strips,
                              const std::function<CellPalettes(std::size_t block)>& palettesOf,
                              const std::string& tilesetName) {
    const RoomMapShape shape = RoomMapShapeOf(layout, columns);
    const std::vector<int> cells = RoomMapCells(rom, layout, shape);
    RoomMapFiles files;
    // Counted ahead of the choice of format, so a CSV export reports it too, though it has no
    // tileset; its `tileset` stays empty.
    files.cellsBeyond = CountCellsBeyond(cells, std::int64_t(blocks.size()));
    if (format == MapFormat::Csv) {
        files.map = RoomMapCsv(cells, shape);
        return files;
    }
    // One tile per block, as the window's block sheet shows them.
    files.tileset = BlockSheetPng(blocks, strips, palettesOf, kDefaultSheetColumns, 1);
    // These sizes are worked out here rather than read from the PNG, so they must follow the way
    // BlockSheetPng lays out the sheet. Both are given kDefaultSheetColumns for that reason.
    MapTileset tileset;
    tileset.image = tilesetName;
    tileset.tileWidth = blocks.Columns() * 8;
    tileset.tileHeight = blocks.Rows() * 8;
    tileset.count = std::int64_t(blocks.size());
    tileset.columns = kDefaultSheetColumns;
    tileset.imageWidth = std::int64_t(kDefaultSheetColumns) * tileset.tileWidth;
    // Rounds the rows up: at the 16 blocks to a row of the sheet, 20 blocks take (20 + 15) / 16 =
    // 2 rows.
    tileset.imageHeight =
        (tileset.count + kDefaultSheetColumns - 1) / kDefaultSheetColumns * tileset.tileHeight;
    files.map = RoomMapTmx(cells, shape, tileset);
    return files;
}

std::vector<RoomCellValues> ReadRoomMap(MapFormat format, std::string_view bytes,
                                        std::span<const std::uint8_t> rom, const RoomLayout& layout,
                                        const MapReadOptions& options) {
    // The shape is worked out as for the export, so a map reads back only with a column count that
    // gives the same width and height.
    const RoomMapShape shape = RoomMapShapeOf(layout, options.columns);
    if (format == MapFormat::Csv && !options.layer.empty())
        Refuse("A CSV file has no layers to choose from.");
    const MapLayer map = format == MapFormat::Tmx ? ReadTmx(bytes, layout, shape, options.layer)
                                                  : ReadCsv(bytes, layout, shape);
    std::vector<RoomCellValues> rooms(std::size_t(layout.Count));
    // Goes by rooms, not by map cells, so whatever was drawn in the places after the last room is
    // not looked at.
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        RoomCellValues& values = rooms[std::size_t(room)];
        values.reserve(std::size_t(layout.CellsPerRoom()));
        const std::int64_t left = std::int64_t(room % shape.columns) * layout.Width;
        const std::int64_t top = std::int64_t(room / shape.columns) * layout.Height;
        for (int r = 0; r < layout.Height; ++r)
            for (int c = 0; c < layout.Width; ++c) {
                const std::int64_t value =
                    map.values[std::size_t((top + r) * map.width + left + c)];
                // Gives both the place in the map and the place in the room, counted from 0. Being
                // a lambda, it builds the text just for a cell that is refused.
                const auto place = [&] {
                    return "Map row " + std::to_string(top + r) + ", column " +
                           std::to_string(left + c) + " (room " + std::to_string(room) + ", row " +
                           std::to_string(r) + ", column " + std::to_string(c) + ")";
                };
                const std::int64_t position = RoomCellPosition(layout, room, r, c);
                // A room may reach past the end of the file. Such cells are exported as empty, so
                // they must be allowed to come back empty.
                const bool inFile = position >= 0 && position < std::int64_t(rom.size());
                // Tested before the tileset's range, since a flip bit makes the id huge: tile 5
                // with the top bit set is 2147483653, which would otherwise be refused as a
                // foreign tile or a block above 255.
                if (map.tmx && (value & kFlipBits))
                    Refuse(place() + " is flipped or turned (tile id " + std::to_string(value) +
                           "); blocks do not flip.");
                const bool empty = map.tmx ? value == 0 : value < 0;
                if (empty) {
                    // Only an empty cell that has a byte in the file is an error; one outside it
                    // becomes nothing even without keepEmpty.
                    if (!options.keepEmpty && inFile)
                        throw EmptyMapCellError(place() + " is empty; a room cell needs a block.");
                    values.push_back(std::nullopt);
                    continue;
                }
                std::int64_t block = value;
                if (map.tmx) {
                    // With a firstgid of 1 and the next at 257, id 6 is block 5 and id 257 is
                    // refused. The lower bound also keeps the subtraction below from going
                    // negative.
                    if (value < map.firstGid || value >= map.nextGid)
                        Refuse(place() + " is tile id " + std::to_string(value) +
                               ", not of the map's first tileset; blocks are read from it alone.");
                    block = value - map.firstGid;
                }
                // Reached by TMX maps alone, whose tileset may hold more than 256 tiles; ReadCsv
                // has already refused such numbers.
                if (block > 255)
                    Refuse(place() + " is block " + std::to_string(block) +
                           "; a cell holds a number from 0 to 255.");
                // A block drawn on a cell outside the file passes the same checks and is then
                // dropped, so the entry still keeps its place and the list stays one per cell of
                // the room.
                values.push_back(inFile ? std::optional<std::uint8_t>(std::uint8_t(block))
                                        : std::nullopt);
            }
    }
    return rooms;
}

} // namespace quelmo
