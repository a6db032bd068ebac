// SPDX-License-Identifier: GPL-3.0-or-later
#include <string>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <QByteArray>
#include <zlib.h>

#include "definitions/Error.h"
#include "export/TiledMap.h"
#include "support/CaseName.h"

namespace quelmo::testing {
namespace {

// Checks that room maps in TMX and CSV form are read back into room cells, written in the expected
// text, and refused with exact messages. The tests share a tiny ROM of three rooms and the
// matching tile ids. Small builders turn ids into a data element and wrap it in a whole map, which
// Read hands to ReadRoomMap with that ROM and layout. Results are compared with Expected() or with
// the text of the exception, so a change to the shared ids affects nearly all cases.
QUELMO_PRINT_CASES_BY_NAME()

// Three rooms of 2 x 2 cells, row by row, one after another: room r holds
// 4r..4r+3, and the last cell of room 2 lies past the end of the image.
const std::vector<std::uint8_t> kRom = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
const RoomLayout kLayout{0, 2, 2, 3, 4, CellOrderKind::Rows};

// All three in one row, as tile ids (block + 1), the cell outside the file
// given block 0.
const std::vector<std::uint32_t> kIds = {1, 2, 5, 6, 9, 10, 3, 4, 7, 8, 11, 1};

// The rooms kIds gives: the cell outside the file is left as it is.
std::vector<RoomCellValues> Expected() {
    // The map interleaves the rooms, so room 1 takes ids 5, 6 from the first map row and 7, 8 from
    // the second, giving blocks 4 to 7. The last map cell has id 1, block 0, yet yields no value
    // because its place is past the end of kRom.
    return {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, std::nullopt}};
}

// The size argument is spliced into the middle of the layer's attributes: it ends the width value,
// and the text after it closes the height. It changes the layer alone; the map element keeps 6 x
// 2. Extra tilesets go after "blocks", while extra layers go before "Rooms" and so become the
// map's first layer.
std::string Tmx(const std::string& data, const std::string& tilesets = "",
                const std::string& layers = "", const std::string& size = "6\" height=\"2") {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" width=\"6\" "
           "height=\"2\" tilewidth=\"16\" tileheight=\"16\">\n"
           " <tileset firstgid=\"1\" name=\"blocks\" tilecount=\"16\" columns=\"16\">\n"
           "  <image source=\"b.png\" width=\"256\" height=\"16\"/>\n </tileset>\n" +
           tilesets + layers + " <layer id=\"1\" name=\"Rooms\" width=\"" + size + "\">\n" + data +
           "\n </layer>\n</map>\n";
}

std::string CsvData(const std::vector<std::uint32_t>& ids) {
    std::string text = "<data encoding=\"csv\">\n";
    // A line ends after six ids, the width of the shared map, whatever size the layer declares.
    // The last id takes a line break without a comma, as a trailing comma would add an empty
    // entry.
    for (std::size_t i = 0; i < ids.size(); ++i)
        text += std::to_string(ids[i]) + (i + 1 == ids.size() ? "\n" : i % 6 == 5 ? ",\n" : ",");
    return text + "</data>";
}

// TMX base64 data stores each id as four bytes, lowest first, so 300 becomes 2C 01 00 00. Shifting
// makes the result independent of the host's byte order.
QByteArray LittleEndian(const std::vector<std::uint32_t>& ids) {
    QByteArray bytes;
    for (const std::uint32_t id : ids)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char((id >> shift) & 0xFF);
    return bytes;
}

// zlib's deflate with its own header (15) or gzip's (15 + 16).
QByteArray Deflate(const QByteArray& bytes, int windowBits) {
    // Zeroed allocator fields make zlib use its own allocator, so they must be set before
    // deflateInit2.
    z_stream stream{};
    EXPECT_EQ(deflateInit2(&stream, 9, Z_DEFLATED, windowBits, 8, Z_DEFAULT_STRATEGY), Z_OK);
    // The output is sized up front because there is a single deflate call: Z_FINISH gives
    // Z_STREAM_END only when everything fitted. The spare bytes are cut off afterwards by
    // total_out.
    QByteArray out(int(deflateBound(&stream, uLong(bytes.size()))) + 32, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    stream.avail_in = uInt(bytes.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
    out.resize(qsizetype(stream.total_out));
    deflateEnd(&stream);
    return out;
}

std::string Base64Data(const QByteArray& bytes, const char* compression) {
    // An empty compression string leaves the attribute out altogether, which is how TMX marks
    // uncompressed base64; the pointer itself must not be null, since its first character is read.
    // The line breaks and spaces around the text make the reader cope with an indented element.
    return std::string("<data encoding=\"base64\"") +
           (*compression ? std::string(" compression=\"") + compression + "\"" : "") + ">\n   " +
           bytes.toBase64().toStdString() + "\n  </data>";
}

std::vector<RoomCellValues> Read(const std::string& text, MapReadOptions options = {},
                                 MapFormat format = MapFormat::Tmx) {
    // The ROM is passed along with the map because it decides which cells exist: a map cell whose
    // place lies outside it is ignored.
    return ReadRoomMap(format, text, kRom, kLayout, options);
}

struct EncodingCase {
    const char* name;
    std::string data;
};

// The same twelve ids in each encoding must give the same rooms, so a failure in one case alone
// points to the decoding and not to the room layout.
class TmxEncodingTest : public ::testing::TestWithParam<EncodingCase> {};

TEST_P(TmxEncodingTest, GivesTheRoomsTheLayerHolds) {
    EXPECT_EQ(Read(Tmx(GetParam().data)), Expected());
}

std::string XmlTiles() {
    std::string text = "<data>";
    // In this form each cell is an element of its own and the data element has no encoding
    // attribute.
    for (const std::uint32_t id : kIds)
        text += "<tile gid=\"" + std::to_string(id) + "\"/>";
    return text + "</data>";
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, TmxEncodingTest,
    ::testing::Values(
        EncodingCase{"Csv", CsvData(kIds)},
        EncodingCase{"Base64", Base64Data(LittleEndian(kIds), "")},
        EncodingCase{"Base64Zlib", Base64Data(Deflate(LittleEndian(kIds), 15), "zlib")},
        EncodingCase{"Base64Gzip", Base64Data(Deflate(LittleEndian(kIds), 15 + 16), "gzip")},
        EncodingCase{"XmlTiles", XmlTiles()}),
    CaseName());

// With two rooms to a row the three rooms need a 4 x 4 map with one unused place. The reader gets
// the same column count as the writer, because it checks the map's width against it and would
// refuse another arrangement.
TEST(TiledMapTest, WritesWhatItReadsInEveryLayout) {
    for (const int columns : {1, 2, 3, 5}) {
        SCOPED_TRACE(columns);
        const RoomMapShape shape = RoomMapShapeOf(kLayout, columns);
        const std::vector<int> cells = RoomMapCells(kRom, kLayout, shape);
        const MapTileset tileset{"b.png", 16, 16, 16, 16, 256, 16};
        // A cell outside the file and a place after the last room are empty,
        // and neither is refused.
        MapReadOptions options;
        options.columns = columns;
        EXPECT_EQ(Read(RoomMapTmx(cells, shape, tileset), options), Expected());
        EXPECT_EQ(Read(RoomMapCsv(cells, shape), options, MapFormat::Csv), Expected());
    }
}

TEST(TiledMapTest, WritesTiledsForms) {
    const RoomMapShape shape = RoomMapShapeOf(kLayout, 2);
    const std::vector<int> cells = RoomMapCells(kRom, kLayout, shape);
    // CSV holds block numbers themselves with -1 for nothing, while the TMX data below holds block
    // + 1 with 0 for nothing. Room 2 starts the second row of rooms, so its cells 8, 9 and 10
    // stand at the left and its missing fourth cell is written as empty.
    EXPECT_EQ(RoomMapCsv(cells, shape), "0,1,4,5\n2,3,6,7\n8,9,-1,-1\n10,-1,-1,-1\n");
    // The ampersand in the file name must be escaped for the XML to be well formed. The tile
    // height of 8 and the count of 3 differ from the other tests' values, so fixed numbers in the
    // writer would show.
    const std::string tmx = RoomMapTmx(cells, shape, {"a&b.png", 16, 8, 3, 16, 256, 8});
    EXPECT_THAT(tmx, ::testing::HasSubstr("width=\"4\" height=\"4\" tilewidth=\"16\" "
                                          "tileheight=\"8\""));
    EXPECT_THAT(tmx, ::testing::HasSubstr("<tileset firstgid=\"1\" name=\"blocks\" "
                                          "tilewidth=\"16\" tileheight=\"8\" tilecount=\"3\""));
    EXPECT_THAT(tmx, ::testing::HasSubstr("<image source=\"a&amp;b.png\""));
    EXPECT_THAT(tmx, ::testing::HasSubstr("<data encoding=\"csv\">\n1,2,5,6,\n3,4,7,8,\n9,10,0,0,\n"
                                          "11,0,0,0\n</data>"));
}

TEST(TiledMapTest, CountsCellsBeyondTheTable) {
    // Block numbers start at 0, so a table of 4 ends at 3. Only 4 and 255 count; -1 marks an empty
    // cell and does not.
    EXPECT_EQ(CountCellsBeyond({-1, 0, 3, 4, 255}, 4), 2);
}

TEST(TiledMapTest, ReadsTheNamedLayerAndTheFirstTilesetsIds) {
    std::vector<std::uint32_t> shifted;
    for (const std::uint32_t id : kIds)
        shifted.push_back(id + 100); // a first tileset from 101
    const std::string other =
        " <tileset firstgid=\"1\" name=\"other\"><image source=\"o.png\"/></tileset>\n";
    const std::string background =
        " <layer id=\"2\" name=\"Back\" width=\"6\" height=\"2\">" + CsvData(kIds) + "</layer>\n";
    std::string map = Tmx(CsvData(shifted), other, background);
    // Only the first match is replaced, which is the "blocks" tileset; "other" keeps its first id
    // of 1. Id 101 then means block 101 - 101 = 0, while the "Back" layer's id 1 belongs to the
    // second tileset.
    map.replace(map.find("firstgid=\"1\""), 12, "firstgid=\"101\"");
    MapReadOptions options;
    options.layer = "Rooms";
    EXPECT_EQ(Read(map, options), Expected());
    // Without --layer the first, whose ids are then the second tileset's.
    EXPECT_THROW(
        {
            try {
                (void)Read(map);
            } catch (const QuelmoError& e) {
                EXPECT_STREQ(e.what(), "Map row 0, column 0 (room 0, row 0, column 0) is tile "
                                       "id 1, not of the map's first tileset; blocks are read "
                                       "from it alone.");
                // The rethrow lets EXPECT_THROW see the exception; without it the message would be
                // compared but a read that throws nothing could not be told apart.
                throw;
            }
        },
        QuelmoError);
}

struct RefusalCase {
    const char* name;
    MapFormat format;
    std::string text;
    std::string expected;
    // Kept last and defaulted so that cases which need no options can leave it out.
    MapReadOptions options = {};
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, SaysWhatIsWrong) {
    const RefusalCase& c = GetParam();
    try {
        (void)Read(c.text, c.options, c.format);
        ADD_FAILURE() << "not refused";
    } catch (const QuelmoError& e) {
        EXPECT_EQ(e.what(), c.expected);
    }
}

// The cell index runs along the map's rows, not through the rooms: cell 8 is row 1, column 2,
// since 8 = 1 x 6 + 2, and belongs to room 1.
std::vector<std::uint32_t> With(std::size_t cell, std::uint32_t id) {
    std::vector<std::uint32_t> ids = kIds;
    ids[cell] = id;
    return ids;
}

// Ten times the map's cells of zeros, which pack into little.
QByteArray Bomb() {
    // 12 x 4 x 10 = 480 bytes once unpacked, against the 48 that the layer's cells need.
    return Deflate(QByteArray(int(kIds.size()) * 4 * 10, '\0'), 15);
}

// The other maps here are read three rooms to a row. Columns(2) makes the expected width 2 x 2 =
// 4, so the otherwise good six-cell map is refused.
MapReadOptions Columns(int columns) {
    MapReadOptions options;
    options.columns = columns;
    return options;
}

MapReadOptions Layer(const char* name) {
    MapReadOptions options;
    options.layer = name;
    return options;
}

// Rows, columns and rooms in the messages count from 0. Id 300 is reported as block 299, one less,
// as the first tileset starts at 1. FlipBits sets the top bit of a valid id, so the flag has to be
// noticed before the id is taken for a large block number. OneColumnShort narrows the layer, not
// the map element, and the message gives the layer's width. The Zstd case holds plain ids, as the
// compression name alone must cause the refusal. NotXml also pins the XML parser's own wording and
// position.
INSTANTIATE_TEST_SUITE_P(
    Maps, RefusalTest,
    ::testing::Values(
        RefusalCase{"FlipBits", MapFormat::Tmx, Tmx(CsvData(With(8, 0x80000000u | 8))),
                    "Map row 1, column 2 (room 1, row 1, column 0) is flipped or turned (tile id "
                    "2147483656); blocks do not flip."},
        RefusalCase{"EmptyCell", MapFormat::Tmx, Tmx(CsvData(With(3, 0))),
                    "Map row 0, column 3 (room 1, row 0, column 1) is empty; a room cell needs a "
                    "block."},
        RefusalCase{"EmptyCsvCell", MapFormat::Csv, "0,1,4,5,8,9\n2,3,6,-1,10,0\n",
                    "Map row 1, column 3 (room 1, row 1, column 1) is empty; a room cell needs a "
                    "block."},
        RefusalCase{"BlockAbove255", MapFormat::Tmx, Tmx(CsvData(With(0, 300))),
                    "Map row 0, column 0 (room 0, row 0, column 0) is block 299; a cell holds a "
                    "number from 0 to 255."},
        RefusalCase{"OneColumnShort", MapFormat::Tmx,
                    Tmx(CsvData({1, 2, 5, 6, 9, 3, 4, 7, 8, 11}), "", "", "5\" height=\"2"),
                    "The map is 5 cells wide; 3 rooms of 2 x 2 cells, 3 to a row, make 6 (choose "
                    "the rooms to a row with --columns)."},
        RefusalCase{"OtherColumns", MapFormat::Tmx, Tmx(CsvData(kIds)),
                    "The map is 6 cells wide; 3 rooms of 2 x 2 cells, 2 to a row, make 4 (choose "
                    "the rooms to a row with --columns).",
                    Columns(2)},
        RefusalCase{"CsvOneColumnShort", MapFormat::Csv, "0,1,4,5,8\n2,3,6,7,10\n",
                    "The map is 5 cells wide; 3 rooms of 2 x 2 cells, 3 to a row, make 6 (choose "
                    "the rooms to a row with --columns)."},
        RefusalCase{"CsvRowShort", MapFormat::Csv, "0,1,4,5,8,9\n2,3,6,7,10\n",
                    "Map row 1 has 5 cells; the map is 6 wide."},
        RefusalCase{"CsvOneRowShort", MapFormat::Csv, "0,1,4,5,8,9\n",
                    "The map is 1 cell high; 3 rooms of 2 x 2 cells, 3 to a row, make 2."},
        RefusalCase{"CsvNotANumber", MapFormat::Csv, "0,1,4,5,8,9\n2,3,x,7,10,0\n",
                    "Map row 1, column 2 is 'x'; a cell holds a block number from 0 to 255, or "
                    "-1 for none."},
        RefusalCase{"DataShort", MapFormat::Tmx, Tmx(CsvData({1, 2, 3})),
                    "The layer's data holds 3 cells; the layer is 6 x 2, 12."},
        RefusalCase{"Base64Short", MapFormat::Tmx, Tmx(Base64Data(LittleEndian({1, 2}), "")),
                    "The layer's data holds 8 bytes; its 12 cells need 48."},
        RefusalCase{"ZipBomb", MapFormat::Tmx, Tmx(Base64Data(Bomb(), "zlib")),
                    "The layer's zlib data unpacks to more than the map's 12 cells."},
        RefusalCase{"DamagedZlib", MapFormat::Tmx,
                    Tmx(Base64Data(Deflate(LittleEndian(kIds), 15).left(20), "zlib")),
                    "The layer's zlib data is damaged or cut short."},
        RefusalCase{"Zstd", MapFormat::Tmx, Tmx(Base64Data(LittleEndian(kIds), "zstd")),
                    "The layer's data is compressed with \"zstd\"; Quelmo reads zlib, gzip and "
                    "uncompressed base64."},
        RefusalCase{"NoSuchLayer", MapFormat::Tmx, Tmx(CsvData(kIds)),
                    "The map has no tile layer named \"Front\"; its tile layers are \"Rooms\".",
                    Layer("Front")},
        RefusalCase{"NotXml", MapFormat::Tmx, "<map>\n<tileset firstgid=\"1\"></map>",
                    "The map is not well-formed XML: Opening and ending tag mismatch. (line 2, "
                    "column 28)."},
        RefusalCase{"NotAMap", MapFormat::Tmx, "<tileset/>",
                    "The file is not a TMX map: its first element is <tileset>, not <map>."}),
    CaseName());

TEST(TiledMapTest, KeepsEmptyCellsWhenAsked) {
    MapReadOptions options;
    options.keepEmpty = true;
    std::vector<RoomCellValues> expected = Expected();
    // Map cell 3 is row 0, column 3: room 1, row 0, column 1, so index 1 within that room. The id
    // 0 in TMX and the -1 in CSV both end up as no value there.
    expected[1][1] = std::nullopt;
    EXPECT_EQ(Read(Tmx(CsvData(With(3, 0))), options), expected);
    EXPECT_EQ(Read("0,1,4,-1,8,9\n2,3,6,7,10,0\n", options, MapFormat::Csv), expected);
    // Without the option the same map is refused with a type of its own, which the tests above
    // catch as a QuelmoError.
    EXPECT_THROW((void)Read(Tmx(CsvData(With(3, 0)))), EmptyMapCellError);
}

} // namespace
} // namespace quelmo::testing
