// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/TableImport.h"

#include <cmath>
#include <new>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "definitions/Error.h"
#include "definitions/RegularFile.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

[[noreturn]] void Refuse(const std::string& text) {
    throw QuelmoError(text);
}

std::string BlockName(std::size_t block) {
    return "Block $" + BlockNumberText(std::int32_t(block)).toStdString();
}

// The value as JSON text, for messages.
std::string ValueText(const QJsonValue& value) {
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1).chopped(1).toStdString(); // without the brackets around it
}

// The JSON number as a whole number, or nothing for any other value.
std::optional<std::int64_t> JsonWholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 1e15)
        return std::nullopt;
    return std::int64_t(number);
}

void CheckStatedSize(const QJsonObject& table, const char* member, int expected, const char* what) {
    if (!table.contains(QLatin1String(member)))
        return;
    const auto stated = JsonWholeNumber(table.value(QLatin1String(member)));
    if (stated != expected)
        Refuse(std::string("The table's \"") + member + "\" is " +
               ValueText(table.value(QLatin1String(member))) + "; the definition's blocks are " +
               std::to_string(expected) + " " + what + ".");
}

QJsonDocument Parse(std::string_view bytes) {
    QJsonParseError error;
    // Parsed from the bytes in place rather than from a copy of them.
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), &error);
    if (document.isNull())
        Refuse("The table is not JSON: " + error.errorString().toStdString() + " at byte " +
               std::to_string(error.offset) + ".");
    return document;
}

} // namespace

std::string ReadTableFile(const QString& fileName) {
    std::optional<std::string> bytes =
        ReadRegularFile<std::string>(fileName, kMaxTableFileBytes, "table files");
    if (!bytes)
        RaiseCannotOpenFile(fileName.toStdString());
    return std::move(*bytes);
}

BlockTable ReadTableJson(std::string_view bytes, int height, int width, std::int64_t blockCount) {
    const QJsonDocument document = Parse(bytes);
    if (!document.isObject() || !document.object().value(QLatin1String("blocks")).isArray())
        Refuse("The table has no \"blocks\" list.");
    const QJsonObject table = document.object();
    CheckStatedSize(table, "height", height, "cells high");
    CheckStatedSize(table, "width", width, "cells wide");

    const QJsonArray list = table.value(QLatin1String("blocks")).toArray();
    if (list.size() != blockCount)
        Refuse("The table holds " + std::to_string(list.size()) +
               " blocks; the definition's table has " + std::to_string(blockCount) + ".");

    if (blockCount < 0)
        RaiseRangeCheckError();
    BlockTable blocks;
    try {
        blocks = BlockTable(std::size_t(blockCount), height, width);
    } catch (const std::bad_alloc&) {
        RaiseOutOfMemory();
    }
    for (std::size_t b = 0; b < blocks.size(); ++b) {
        const QJsonValue cells = list.at(qsizetype(b)).toObject().value(QLatin1String("cells"));
        if (!cells.isArray())
            Refuse(BlockName(b) + " has no \"cells\" list.");
        const QJsonArray rows = cells.toArray();
        if (rows.size() != height)
            Refuse(BlockName(b) + " has " + std::to_string(rows.size()) +
                   " rows; the definition's blocks have " + std::to_string(height) + ".");
        TSADataStr grid = blocks[b];
        for (int r = 0; r < height; ++r) {
            const QJsonArray row = rows.at(r).toArray();
            if (!rows.at(r).isArray() || row.size() != width)
                Refuse(BlockName(b) + ", row " + std::to_string(r) + " does not have " +
                       std::to_string(width) + " cells, as the definition's blocks do.");
            for (int c = 0; c < width; ++c) {
                const auto cell = JsonWholeNumber(row.at(c));
                if (!cell || *cell < 0 || *cell > 255)
                    Refuse(BlockName(b) + ", row " + std::to_string(r) + ", column " +
                           std::to_string(c) + " is " + ValueText(row.at(c)) +
                           "; a cell holds a number from 0 to 255.");
                grid[r][c] = std::uint8_t(*cell);
            }
        }
    }
    return blocks;
}

TableGamePalettes ReadTableGamePalettes(std::string_view bytes) {
    const QJsonObject table = Parse(bytes).object();
    TableGamePalettes result;
    const QJsonArray list = table.value(QLatin1String("blocks")).toArray();
    result.attributes.resize(std::size_t(list.size()));
    for (qsizetype b = 0; b < list.size(); ++b) {
        const QJsonValue value = list.at(b).toObject().value(QLatin1String("attribute"));
        if (value.isUndefined() || value.isNull())
            continue;
        const auto number = JsonWholeNumber(value);
        if (!number || *number < 0 || *number > 255)
            Refuse(BlockName(std::size_t(b)) + "'s attribute is " + ValueText(value) +
                   "; an attribute byte holds a number from 0 to 255.");
        result.attributes[std::size_t(b)] = std::uint8_t(*number);
    }
    const QJsonValue colours = table.value(QLatin1String("backgroundPalettes"));
    if (colours.isUndefined() || colours.isNull())
        return result;
    auto refuse = [] {
        Refuse("The table's \"backgroundPalettes\" must be four lists of four numbers from 0 to "
               "255.");
    };
    const QJsonArray palettes = colours.toArray();
    if (!colours.isArray() || palettes.size() != 4)
        refuse();
    BackgroundPalettes read{};
    for (qsizetype p = 0; p < 4; ++p) {
        const QJsonArray palette = palettes.at(p).toArray();
        if (!palettes.at(p).isArray() || palette.size() != 4)
            refuse();
        for (qsizetype c = 0; c < 4; ++c) {
            const auto number = JsonWholeNumber(palette.at(c));
            if (!number || *number < 0 || *number > 255)
                refuse();
            read[std::size_t(p)][std::size_t(c)] = std::uint8_t(*number);
        }
    }
    result.palettes = read;
    return result;
}

std::optional<std::int32_t> TableJsonLevel(std::string_view bytes) {
    const auto level = JsonWholeNumber(Parse(bytes).object().value(QLatin1String("level")));
    if (!level || *level < INT32_MIN || *level > INT32_MAX)
        return std::nullopt;
    return std::int32_t(*level);
}

} // namespace quelmo
