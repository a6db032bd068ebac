// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/JsonTable.h"

#include <cmath>

#include <QByteArray>
#include <QJsonArray>

#include "definitions/Error.h"

namespace quelmo::json_table {

// Shared ground for the JSON table readers: parsing, number checks and refusals. Failed checks end
// in Refuse, which throws a QuelmoError, so callers need no error path after it.
void Refuse(const std::string& text) {
    throw QuelmoError(text);
}

std::string ValueText(const QJsonValue& value) {
    // A bare value is wrapped in an array to be serialised, then the outer brackets come off: 300
    // is written as [300] and cut to 300.
    const QByteArray text = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return text.mid(1).chopped(1).toStdString(); // without the brackets around it
}

std::optional<std::int64_t> WholeNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = value.toDouble();
    // Up to 1e15 a double holds whole numbers exactly and the cast below is in range. 3.0 gives 3;
    // 3.5 gives nothing.
    if (!std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 1e15)
        return std::nullopt;
    return std::int64_t(number);
}

QJsonDocument Parse(std::string_view bytes) {
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(bytes.data(), qsizetype(bytes.size())), &error);
    if (document.isNull())
        Refuse("The table is not JSON: " + error.errorString().toStdString() + " at byte " +
               std::to_string(error.offset) + ".");
    return document;
}

void CheckStatedSize(const QJsonObject& table, const char* member, int expected,
                     const char* entries, const char* what) {
    if (!table.contains(QLatin1String(member)))
        return;
    const auto stated = WholeNumber(table.value(QLatin1String(member)));
    // An empty optional differs from any int, so a "width" of "3" or 2.5 is refused too.
    if (stated != expected)
        Refuse(std::string("The table's \"") + member + "\" is " +
               ValueText(table.value(QLatin1String(member))) + "; the definition's " + entries +
               " are " + std::to_string(expected) + " " + what + ".");
}

} // namespace quelmo::json_table
