// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the readers of JSON tables (blocks and rooms) share: the parse, the
// refusal and the way a value is named in it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

namespace quelmo::json_table {

[[noreturn]] void Refuse(const std::string& text);

// The value as JSON text, for messages.
std::string ValueText(const QJsonValue& value);

// The JSON number as a whole number, or nothing for any other value.
std::optional<std::int64_t> WholeNumber(const QJsonValue& value);

// Parsed from the bytes in place rather than from a copy of them; raises
// "The table is not JSON: <why> at byte <n>." for any other text.
QJsonDocument Parse(std::string_view bytes);

// Refuses a `member` ("width", "height") that is present and not `expected`:
// "The table's "width" is 3; the definition's <entries> are 2 cells wide."
void CheckStatedSize(const QJsonObject& table, const char* member, int expected,
                     const char* entries, const char* what);

} // namespace quelmo::json_table
