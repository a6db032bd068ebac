// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/RoomExport.h"

#include <charconv>
#include <cmath>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "export/JsonTable.h"
#include "render/Captions.h"
#include "render/HoverText.h"

namespace quelmo {

namespace {

// Writes room grids as JSON, assembler, C or raw bytes, lists which rooms use each block, and
// reads room JSON back into cell values. The writers take a room's cells from ReadRoom as one flat
// list, row by row, where a negative number stands for a cell outside the file. JSON keeps that as
// null, which ReadRoomsJson turns into an empty optional; the other forms flatten it to zero
// through CellByte, so the difference is lost there. The reader checks the table against the
// RoomLayout from the outside in and throws at the first mismatch.
void AppendNumber(std::string& out, std::int64_t value) {
    // The longest 64-bit value, -9223372036854775808, takes 20 characters, so to_chars cannot run
    // out of room and its error code needs no test.
    char digits[24];
    const char* end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    out.append(digits, std::size_t(end - digits));
}

std::string Summary(const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout) {
    // Each part is added only when it applies, and the colon only when something stands before it.
    // With no name and no levels the text starts at the counts, such as "16 rooms, 15 rows of 16
    // cells each, row by row".
    std::string text = DecodeName(def.GameName).toStdString();
    if (const LevelsStr* current = CurrentLevelOf(def, level))
        text += " - " + DecodeName(current->LevelName).toStdString();
    if (LevelsInUse(def))
        text += " (level " + std::to_string(level) + ")";
    if (!text.empty())
        text += ": ";
    auto count = [](std::int64_t n, const char* word) {
        return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
    };
    return text + count(layout.Count, "room") + ", " + count(layout.Height, "row") + " of " +
           count(layout.Width, "cell") + " each, row by row";
}

// Written by hand in the order above, one room to a line, as the block
// export is.
std::string JsonText(const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout,
                     const RomImage& rom) {
    // The list is opened here and closed after the loop, so a layout without rooms still gives
    // valid JSON with an empty "rooms".
    std::string out =
        "{\"level\":" + (LevelsInUse(def) ? std::to_string(level) : std::string("null")) +
        ",\"width\":" + std::to_string(layout.Width) +
        ",\"height\":" + std::to_string(layout.Height) + ",\"rooms\":[\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        out += "{\"cells\":[";
        for (int r = 0; r < layout.Height; ++r) {
            out += r ? ",[" : "[";
            for (int c = 0; c < layout.Width; ++c) {
                if (c)
                    out += ',';
                // The list is flat: with a width of 16, row 2, column 3 is at index 2 * 16 + 3 =
                // 35. The other writers index it in the same way.
                const int cell = cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)];
                if (cell >= 0)
                    AppendNumber(out, cell);
                else
                    out += "null";
            }
            out += ']';
        }
        out += "],\"position\":";
        // This comes from the layout alone, so it is a number even for a room whose cells are
        // written as null.
        AppendNumber(out, RoomCellPosition(layout, room, 0, 0));
        // JSON allows no comma after the last entry, so the last room ends with the brace and line
        // break alone.
        out += room + 1 < layout.Count ? "},\n" : "}\n";
    }
    return out + "]}\n";
}

// A byte has no spare value for "outside the file", so the negative marker becomes 0 and looks the
// same as a real 0. The comment lines in the asm and C forms tell the reader so.
std::uint8_t CellByte(int cell) {
    return std::uint8_t(cell < 0 ? 0 : cell);
}

std::string AsmText(const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout,
                    const RomImage& rom) {
    std::string out = "; " + Summary(def, level, layout) + " ($00 for a cell outside the file)\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        for (int r = 0; r < layout.Height; ++r) {
            std::string bytes;
            for (int c = 0; c < layout.Width; ++c)
                bytes +=
                    (c ? ",$" : "$") +
                    HexText(CellByte(
                                cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)]),
                            2);
            out += ".byte " + bytes + " ; room " + std::to_string(room) + ", row " +
                   std::to_string(r) + "\n";
        }
    }
    return out;
}

std::string CText(const TSADataFileStr& def, std::int32_t level, const RoomLayout& layout,
                  const RomImage& rom) {
    std::string summary = Summary(def, level, layout);
    // A name holding the end mark of a C comment would close the comment early and leave the rest
    // as code. Each pass splits one mark with a space and creates no new one, so the loop ends.
    for (std::size_t at; (at = summary.find("*/")) != std::string::npos;)
        summary.replace(at, 2, "* /");
    std::string out = "/* " + summary + " (0x00 for a cell outside the file) */\n";
    // This must return before the array is declared, since the count becomes its first dimension.
    if (layout.Count <= 0)
        return out + "/* no rooms: C has no arrays of size 0 */\n";
    out += "const unsigned char rooms[" + std::to_string(layout.Count) + "][" +
           std::to_string(layout.CellsPerRoom()) + "] = {\n";
    for (std::int32_t room = 0; room < layout.Count; ++room) {
        const std::vector<int> cells = ReadRoom(rom, layout, room);
        out += "    { /* room " + std::to_string(room) + " */\n";
        for (int r = 0; r < layout.Height; ++r) {
            std::string bytes;
            for (int c = 0; c < layout.Width; ++c)
                bytes +=
                    (c ? ", 0x" : "0x") +
                    HexText(CellByte(
                                cells[std::size_t(r) * std::size_t(layout.Width) + std::size_t(c)]),
                            2);
            // The last row gets a comma as well; C allows one at the end of an initialiser list,
            // so no row needs special handling.
            out += "        " + bytes + ",\n";
        }
        out += "    },\n";
    }
    return out + "};\n";
}

std::string BinBytes(const RoomLayout& layout, const RomImage& rom) {
    std::string out;
    // A negative count would turn into a huge size in the cast, so it is raised to 0 first; the
    // loop then writes nothing for it either. 16 rooms of 240 cells reserve 3840 bytes.
    out.reserve(std::size_t(std::max<std::int64_t>(layout.Count, 0) * layout.CellsPerRoom()));
    for (std::int32_t room = 0; room < layout.Count; ++room)
        for (const int cell : ReadRoom(rom, layout, room))
            out += char(CellByte(cell));
    return out;
}

using json_table::CheckStatedSize;
using json_table::Refuse;
using json_table::ValueText;

} // namespace

std::string UsageText(bool json, const TSADataFileStr& def, std::int32_t level,
                      const BlockUsage& usage,
                      const std::vector<std::vector<std::int32_t>>& roomsOf) {
    std::string out;
    if (json)
        out = "{\"level\":" + (LevelsInUse(def) ? std::to_string(level) : std::string("null")) +
              ",\"blocks\":[\n";
    const std::size_t count = usage.Uses.size();
    for (std::size_t b = 0; b < count; ++b) {
        // A block past the end of roomsOf gets an empty list. Since one arm is a temporary, the
        // other is copied as well, and the reference keeps the result alive for the whole pass.
        const std::vector<std::int32_t>& rooms =
            b < roomsOf.size() ? roomsOf[b] : std::vector<std::int32_t>{};
        if (json) {
            out += "{\"block\":";
            AppendNumber(out, std::int64_t(b));
            out += ",\"uses\":";
            AppendNumber(out, usage.Uses[b]);
            out += ",\"rooms\":[";
            for (std::size_t i = 0; i < rooms.size(); ++i) {
                if (i)
                    out += ',';
                AppendNumber(out, rooms[i]);
            }
            out += b + 1 < count ? "]},\n" : "]}\n";
            // The JSON entry is complete here; what follows in the loop is the plain text form.
            continue;
        }
        // The loop runs over usage.Uses, so usage.Rooms must be at least as long.
        out += "$" + BlockNumberText(std::int32_t(b)).toStdString() + ": " +
               BlockUsageText(usage.Uses[b], usage.Rooms[b]).toStdString();
        // The first room follows a colon and the others a comma, so a block without rooms ends
        // after its usage text.
        for (std::size_t i = 0; i < rooms.size(); ++i)
            out += (i ? ", " : ": ") + std::to_string(rooms[i]);
        out += "\n";
    }
    if (json)
        out += "]}\n";
    return out;
}

std::string RoomsText(TableFormat format, const TSADataFileStr& def, std::int32_t level,
                      const RoomLayout& layout, const RomImage& rom) {
    switch (format) {
    case TableFormat::Json:
        return JsonText(def, level, layout, rom);
    case TableFormat::Asm:
        return AsmText(def, level, layout, rom);
    case TableFormat::C:
        return CText(def, level, layout, rom);
    // Bin leaves the switch for the return below it, as would a format that has no case here.
    case TableFormat::Bin:
        break;
    }
    return BinBytes(layout, rom);
}

TableJsonParts TableJsonHolds(std::string_view bytes) {
    // A document that is an array gives an empty object, so valid JSON of the wrong kind reports
    // both members as missing instead of raising.
    const QJsonObject table = json_table::Parse(bytes).object();
    // Only presence is tested; a "rooms" that is not a list still counts, and ReadRoomsJson
    // refuses it later.
    return {table.contains(QLatin1String("blocks")), table.contains(QLatin1String("rooms"))};
}

std::vector<RoomCellValues> ReadRoomsJson(std::string_view bytes, const RoomLayout& layout) {
    const QJsonObject table = json_table::Parse(bytes).object();
    if (!table.value(QLatin1String("rooms")).isArray())
        Refuse("The table has no \"rooms\" list.");
    // The stated sizes are checked before any room, so a table of another shape is refused with
    // one message about the whole rather than about its first room.
    CheckStatedSize(table, "width", layout.Width, "rooms", "cells wide");
    CheckStatedSize(table, "height", layout.Height, "rooms", "cells high");
    const QJsonArray list = table.value(QLatin1String("rooms")).toArray();
    // A list's size is never negative, so passing this check also means that the layout's count is
    // fit for the cast below.
    if (list.size() != layout.Count)
        Refuse("The table holds " + std::to_string(list.size()) + " rooms; the definition has " +
               std::to_string(layout.Count) + ".");
    std::vector<RoomCellValues> rooms(std::size_t(layout.Count));
    for (std::size_t room = 0; room < rooms.size(); ++room) {
        const std::string name = "Room " + std::to_string(room);
        // An entry that is not an object reads as an empty one, so a 5 in the list is refused
        // below for having no cells.
        const QJsonValue cells = list.at(qsizetype(room)).toObject().value(QLatin1String("cells"));
        if (!cells.isArray())
            Refuse(name + " has no \"cells\" list.");
        const QJsonArray rows = cells.toArray();
        if (rows.size() != layout.Height)
            Refuse(name + " has " + std::to_string(rows.size()) +
                   " rows; the definition's rooms have " + std::to_string(layout.Height) + ".");
        RoomCellValues& values = rooms[room];
        values.reserve(std::size_t(layout.CellsPerRoom()));
        for (int r = 0; r < layout.Height; ++r) {
            const QJsonArray row = rows.at(r).toArray();
            // A value that is not a list converts to an empty one, so its type is tested as well
            // as its size; with a width of 0 the size alone would match.
            if (!rows.at(r).isArray() || row.size() != layout.Width)
                Refuse(name + ", row " + std::to_string(r) + " does not have " +
                       std::to_string(layout.Width) + " cells, as the definition's rooms do.");
            for (int c = 0; c < layout.Width; ++c) {
                // Null has to be caught before WholeNumber, which gives nothing for it and would
                // have it refused as a bad number.
                if (row.at(c).isNull()) {
                    values.push_back(std::nullopt);
                    continue;
                }
                const auto cell = json_table::WholeNumber(row.at(c));
                // The empty case is tested first because the comparisons read the value. Both 2.5
                // and 300 are refused, so the cast below loses nothing.
                if (!cell || *cell < 0 || *cell > 255)
                    Refuse(name + ", row " + std::to_string(r) + ", column " + std::to_string(c) +
                           " is " + ValueText(row.at(c)) +
                           "; a cell holds a number from 0 to 255.");
                values.push_back(std::uint8_t(*cell));
            }
        }
    }
    return rooms;
}

} // namespace quelmo
