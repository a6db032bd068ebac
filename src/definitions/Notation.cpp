// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Notation.h"

#include <algorithm>

#include "definitions/Error.h"

namespace quelmo {

namespace {

// Hex digits only, at least one, at most 8 once leading zeros are dropped.
// The 32 bits are taken as two's complement, so FFFFFFFF is -1.
std::optional<std::int32_t> ParseHexDigits(std::string_view digits) {
    if (digits.empty())
        return std::nullopt;
    std::uint32_t value = 0;
    int significant = 0;
    for (char c : digits) {
        const int d = HexDigitValue(c);
        if (d < 0)
            return std::nullopt;
        // Leading zeros do not use up the 8 digits: "0000000012" gives 18, and "000" gives 0.
        if (significant == 0 && d == 0)
            continue;
        if (++significant > 8)
            return std::nullopt;
        value = (value << 4) | std::uint32_t(d);
    }
    return static_cast<std::int32_t>(value);
}

// Takes an optional sign and then digits only; a sign alone gives nothing.
std::optional<std::int32_t> ParseDecimal(std::string_view text) {
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.empty())
        return std::nullopt;
    // Accumulate as a magnitude; -2147483648 is the one value whose magnitude
    // exceeds INT32_MAX.
    const std::int64_t limit = negative ? 2147483648LL : 2147483647LL;
    std::int64_t magnitude = 0;
    for (char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        magnitude = magnitude * 10 + (c - '0');
        // Checking after every digit keeps the 64-bit magnitude from overflowing however long the
        // text is. "2147483648" is refused here, while "-2147483648" passes.
        if (magnitude > limit)
            return std::nullopt;
    }
    return static_cast<std::int32_t>(negative ? -magnitude : magnitude);
}

} // namespace

// Accepts only the "$" form: "$1F" gives 31, but "31" ends in RaiseNotAnInteger, as does "$"
// alone.
std::int32_t StrToInt(std::string_view text) {
    if (!text.empty() && text.front() == '$') {
        if (const auto value = ParseHexDigits(text.substr(1)))
            return *value;
    }
    RaiseNotAnInteger(std::string(text));
}

// Takes bare digits without a prefix: "1F" gives 31 and "$1F" gives nothing.
std::optional<std::int32_t> ParseHexValue(std::string_view text) {
    return ParseHexDigits(text);
}

// "$1F", "x1F" and "0x1F" all give 31. Anything else is decimal, so "010" is ten, and a sign
// cannot be combined with a hex prefix.
std::optional<std::int32_t> ParseIntegerValue(std::string_view text) {
    if (text.empty())
        return std::nullopt;
    if (text.front() == '$' || text.front() == 'x' || text.front() == 'X')
        return ParseHexDigits(text.substr(1));
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
        return ParseHexDigits(text.substr(2));
    return ParseDecimal(text);
}

std::string HexText(std::uint32_t value, int minDigits) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string reversed;
    // Digits are collected lowest first, and the loop runs at least once so that zero gives "0".
    // For 2B with minDigits 4, "B2" is padded to "B200" and reversed to "002B". A longer number is
    // not cut.
    do {
        reversed.push_back(kDigits[value & 0xF]);
        value >>= 4;
    } while (value != 0);
    while (int(reversed.size()) < minDigits)
        reversed.push_back('0');
    return std::string(reversed.rbegin(), reversed.rend());
}

// Strips spaces and control bytes from both ends; the unsigned comparison keeps bytes from 80 up.
// The result is a view into the caller's bytes and lives no longer than they do.
std::string_view TrimControl(std::string_view text) {
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    while (!text.empty() && isControl(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && isControl(text.back()))
        text.remove_suffix(1);
    return text;
}

// Bytes compare as unsigned, so E9 sorts after "z". When one text is the start of the other, the
// shorter comes first: "ab" before "ABC".
int CompareIgnoringCase(std::string_view a, std::string_view b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i) {
        const auto x = static_cast<unsigned char>(LowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(LowerAscii(b[i]));
        if (x != y)
            return x < y ? -1 : 1;
    }
    return a.size() < b.size() ? -1 : (a.size() > b.size() ? 1 : 0);
}

// Folds each byte with LowerAscii, as CompareIgnoringCase does. The two must keep folding alike,
// or texts that compare equal could hash differently and be missed in a hash table.
std::size_t HashIgnoringCase(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull; // FNV-1a
    for (char c : text) {
        hash ^= static_cast<unsigned char>(LowerAscii(c));
        hash *= 1099511628211ull;
    }
    return std::size_t(hash);
}

std::string AsciiLowerCase(std::string_view text) {
    std::string lower(text);
    for (char& c : lower)
        c = LowerAscii(c);
    return lower;
}

// With the prefix "Level", "level12" gives 12 and "level0" gives 0, but "level" and "level07" give
// nothing; refusing extra leading zeros leaves one spelling per number.
std::optional<std::int64_t> NumberAfter(std::string_view prefix, std::string_view name) {
    if (name.size() <= prefix.size() ||
        !SameTextIgnoringCase(name.substr(0, prefix.size()), prefix))
        return std::nullopt;
    const std::string_view digits = name.substr(prefix.size());
    // Ten digits reach 9999999999, which is more than 32 bits hold but far from overflowing the
    // 64-bit result.
    if (digits.size() > 10 || (digits.size() > 1 && digits.front() == '0'))
        return std::nullopt;
    std::int64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        number = number * 10 + (c - '0');
    }
    return number;
}

} // namespace quelmo
