// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the readers of JSON tables (blocks and rooms) share: one pass over the
// text that checks it is JSON and finds the table's top-level members, the
// refusal, and a way to walk the values that builds nothing.
//
// A table of 255 MiB would take gigabytes as a QJsonDocument, so the text is
// walked where it lies: a list's length is known, and a wrong count refused,
// before anything is decoded, and cells go straight into the result.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quelmo {

namespace json_table {

[[noreturn]] void Refuse(const std::string& text);

// A JSON value of a text that TableJson has checked, as the span of its text
// (without the spaces around it); empty for a member that is absent.
class Value {
  public:
    Value() = default;
    explicit Value(std::string_view text) : text_(text) {}

    bool IsAbsent() const { return text_.empty(); }
    bool IsNull() const { return !text_.empty() && text_[0] == 'n'; }
    bool IsArray() const { return !text_.empty() && text_[0] == '['; }
    bool IsObject() const { return !text_.empty() && text_[0] == '{'; }
    std::string_view Text() const { return text_; }

    // The number as a whole number (2.0 and 2e0 included), or nothing for
    // any other value or beyond 1e15.
    std::optional<std::int64_t> WholeNumber() const;

    // The value as compact JSON text, as QJsonDocument writes it, for
    // messages: 2.50 is shown as 2.5.
    std::string Shown() const;

    // The number of elements of an array (0 for any other value).
    std::int64_t Count() const;

    // The last member called `key` of an object; absent when there is none
    // or this is not an object.
    Value Member(std::string_view key) const;

  private:
    std::string_view text_;
};

// Steps through the elements of an array value (none for any other value).
class Elements {
  public:
    explicit Elements(Value array);
    // The next element, or false after the last.
    bool Next(Value& element);

  private:
    std::string_view text_;
    std::size_t at_ = 0;
};

// Refuses a `member` ("width", "height") that is present and not `expected`:
// "The table's "width" is 3; the definition's <entries> are 2 cells wide."
void CheckStatedSize(Value member, const char* name, int expected, const char* entries,
                     const char* what);

} // namespace json_table

// The text of a JSON table, checked once and in full to be JSON (as
// QJsonDocument reads it: the document is an object or an array, nested at
// most 1024 deep, its strings UTF-8), with the members of its top-level
// object found and its lists counted. Building it allocates nothing beyond
// the object itself; the text must outlive it. Raises "The table is not JSON:
// <why> at byte <n>." with QJsonParseError's words for why.
class TableJson {
  public:
    explicit TableJson(std::string_view bytes);

    // Whether the document is an object (rather than an array).
    bool IsObject() const { return object_; }
    // The last top-level member called `key`, one of "level", "width",
    // "height", "roomWidth", "roomHeight", "blocks", "rooms" and
    // "backgroundPalettes"; absent when there is none.
    json_table::Value Member(std::string_view key) const;
    // The number of elements of that member (0 when it is not a list).
    std::int64_t Count(std::string_view key) const;

    // The number of the members above.
    static constexpr int kKeys = 8;

  private:
    friend class TableScan;
    struct Found {
        json_table::Value value;
        std::int64_t count = 0;
    };
    bool object_ = false;
    Found members_[kKeys];
};

} // namespace quelmo
