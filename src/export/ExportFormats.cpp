// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/ExportFormats.h"

#include <vector>

#include "definitions/Notation.h"

namespace quelmo {

namespace {

// "a, b or c" with `separator` and `last`.
std::string Joined(const std::vector<std::string>& parts, std::string_view separator,
                   std::string_view last) {
    std::string text;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        // The joint goes before each part but the first: three parts give "a, b or c", two give "a
        // or b" without `separator`, one stands alone, and none gives an empty text.
        if (i > 0)
            text += i + 1 == parts.size() ? last : separator;
        text += parts[i];
    }
    return text;
}

// The formats that only --rooms (or --tiles) gives, and the others.
enum class FormatGroup { Plain, Rooms, Tiles };

// Whatever is neither a room map nor tiles counts as Plain, so the block, nametable and palette
// formats are listed together.
FormatGroup GroupOf(const ExportFormatRow& row) {
    return row.subject == ExportSubject::RoomMap ? FormatGroup::Rooms
           : row.subject == ExportSubject::Tiles ? FormatGroup::Tiles
                                                 : FormatGroup::Plain;
}

// Keeps the order of kExportFormats, so moving a row there also moves it in the help and the usage
// error.
template <typename Part> std::vector<std::string> Parts(FormatGroup group, Part part) {
    std::vector<std::string> parts;
    for (const ExportFormatRow& row : kExportFormats) {
        if (GroupOf(row) == group)
            parts.push_back(part(row));
    }
    return parts;
}

std::string NameOf(const ExportFormatRow& row) {
    return std::string(row.name);
}

// A row without help, such as csv, gives its bare name rather than "csv ()".
std::string NameAndHelp(const ExportFormatRow& row) {
    return row.help.empty() ? NameOf(row)
                            : std::string(row.name) + " (" + std::string(row.help) + ")";
}

} // namespace

// The pointer is into the constant table, so it stays valid and the caller frees nothing.
const ExportFormatRow* ExportFormatNamed(std::string_view name) {
    for (const ExportFormatRow& row : kExportFormats) {
        if (SameTextIgnoringCase(name, row.name))
            return &row;
    }
    return nullptr;
}

// Matches the exact subject, not the group: BlocksOrRooms leaves out nam and pal, which the Plain
// group includes.
std::string ExportFormatNames(ExportSubject subject, std::string_view separator,
                              std::string_view last) {
    std::vector<std::string> names;
    for (const ExportFormatRow& row : kExportFormats) {
        if (row.subject == subject)
            names.push_back(NameOf(row));
    }
    return Joined(names, separator, last);
}

std::string ExportFormatChoices() {
    return Joined(Parts(FormatGroup::Plain, NameOf), ", ", " or ") + " (with --rooms also " +
           Joined(Parts(FormatGroup::Rooms, NameOf), ", ", " or ") + "; with --tiles " +
           Joined(Parts(FormatGroup::Tiles, NameOf), ", ", " or ") + ")";
}

std::string ExportFormatHelp() {
    return Joined(Parts(FormatGroup::Plain, NameAndHelp), ", ", " or ") + "; with --rooms also " +
           Joined(Parts(FormatGroup::Rooms, NameAndHelp), ", ", " or ") + "; with --tiles " +
           Joined(Parts(FormatGroup::Tiles, NameAndHelp), ", ", " or ");
}

} // namespace quelmo
