// SPDX-License-Identifier: GPL-3.0-or-later
#include "export/JsonTable.h"

#include <array>
#include <charconv>
#include <cmath>
#include <utility>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include "definitions/Error.h"
#include "definitions/Notation.h"

namespace quelmo {

namespace json_table {

// Reads JSON tables in two stages over one text. TableJson's constructor runs a TableScan, which
// checks the whole text and notes the span and list length of the known top-level members. Value
// and Elements then walk those spans with the Skip functions, which rely on that check and mostly
// test no bounds, so they must not be given unchecked text. Values are views into the text, not
// copies. Failures of the check and wrong stated sizes both leave as a QuelmoError.
void Refuse(const std::string& text) {
    throw QuelmoError(text);
}

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Past the string that starts (with its quote) at `at`; the text is checked.
std::size_t SkipString(std::string_view text, std::size_t at) {
    for (++at; text[at] != '"'; ++at)
        if (text[at] == '\\')
            ++at;
    return at + 1;
}

// Past the value that starts at `at`; the text is checked.
std::size_t SkipValue(std::string_view text, std::size_t at) {
    const char first = text[at];
    if (first == '"')
        return SkipString(text, at);
    if (first == '[' || first == '{') {
        // One depth serves both kinds of bracket, since the check has already matched them.
        // Strings are skipped whole, so a bracket inside one, as in ["]"], is not counted.
        int depth = 0;
        for (;;) {
            const char c = text[at];
            if (c == '"') {
                at = SkipString(text, at);
                continue;
            }
            if (c == '[' || c == '{')
                ++depth;
            else if ((c == ']' || c == '}') && --depth == 0)
                return at + 1;
            ++at;
        }
    }
    // A number, true, false or null has no closing mark, so it runs up to a space, comma or
    // closing bracket, or to the end when the span holds nothing else.
    while (at < text.size() && !IsSpace(text[at]) && text[at] != ',' && text[at] != ']' &&
           text[at] != '}')
        ++at;
    return at;
}

std::size_t SkipSpaces(std::string_view text, std::size_t at) {
    while (at < text.size() && IsSpace(text[at]))
        ++at;
    return at;
}

// Splits the code into six-bit groups behind a lead byte that tells the length: U+00E9 gives 0xC0
// | 3 and 0x80 | 0x29, the bytes C3 A9.
void AppendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

// The four hex digits at `at` as a number, or -1.
int HexQuad(std::string_view text, std::size_t at) {
    // `at` must not lie past the end, or the unsigned subtraction would wrap round and let the
    // reads below run outside the text.
    if (text.size() - at < 4)
        return -1;
    int code = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        const int digit = HexDigitValue(text[at + i]);
        if (digit < 0)
            return -1;
        code = code * 16 + digit;
    }
    return code;
}

// Whether the checked string `quoted` (with its quotes) says `name`. Member
// names are short, so one with escapes is decoded only as far as `name` goes.
bool StringIs(std::string_view quoted, std::string_view name) {
    const std::string_view inner = quoted.substr(1, quoted.size() - 2);
    // Without a backslash the raw bytes are the name itself, so the usual key is compared with no
    // decoding and no allocation.
    if (inner.find('\\') == std::string_view::npos)
        return inner == name;
    std::string decoded;
    // Decoding stops once the result is longer than `name`, as it can then no longer be equal; a
    // long key full of escapes costs little.
    for (std::size_t at = 0; at < inner.size() && decoded.size() <= name.size();) {
        if (inner[at] != '\\') {
            decoded += inner[at++];
            continue;
        }
        const char kind = inner[at + 1];
        at += 2;
        switch (kind) {
        case 'b':
            decoded += '\b';
            break;
        case 'f':
            decoded += '\f';
            break;
        case 'n':
            decoded += '\n';
            break;
        case 'r':
            decoded += '\r';
            break;
        case 't':
            decoded += '\t';
            break;
        case 'u': {
            std::uint32_t code = std::uint32_t(HexQuad(inner, at));
            at += 4;
            if (code >= 0xD800 && code < 0xDC00 && inner.substr(at, 2) == "\\u") {
                const int low = HexQuad(inner, at + 2);
                if (low >= 0xDC00 && low < 0xE000) {
                    code = 0x10000 + ((code - 0xD800) << 10) + std::uint32_t(low - 0xDC00);
                    at += 6;
                }
            }
            AppendUtf8(decoded, code);
            break;
        }
        default:
            decoded += kind; // " \ /
        }
    }
    return decoded == name;
}

} // namespace

std::optional<std::int64_t> Value::WholeNumber() const {
    // The first character tells a number from the other kinds of value, so a string such as "12"
    // gives nothing, although digits stand inside its quotes.
    if (text_.empty() ||
        !(text_[0] == '-' || text_[0] == '.' || (text_[0] >= '0' && text_[0] <= '9')))
        return std::nullopt;
    // The cells are short whole numbers: read at once. The rest ("2.0",
    // "1e2", ".5", "1.") as QJsonDocument reads them.
    const bool negative = text_[0] == '-';
    const std::string_view digits = text_.substr(negative ? 1 : 0);
    // Fifteen digits are at most 999,999,999,999,999, which fits the 64-bit result and stays below
    // the 1e15 limit of the slower way, so both ways agree on the range.
    if (!digits.empty() && digits.size() <= 15 &&
        digits.find_first_not_of("0123456789") == std::string_view::npos) {
        std::int64_t number = 0;
        std::from_chars(digits.data(), digits.data() + digits.size(), number);
        return negative ? -number : number;
    }
    bool ok = false;
    const double number =
        QByteArray::fromRawData(text_.data(), qsizetype(text_.size())).toDouble(&ok);
    // The range is tested before the cast, since casting a double too large for the integer would
    // be undefined. 2.5 fails on its floor, while 1e2 passes as 100.
    if (!ok || !std::isfinite(number) || std::floor(number) != number || std::fabs(number) > 1e15)
        return std::nullopt;
    return std::int64_t(number);
}

std::string Value::Shown() const {
    // The brackets make a lone value such as 2.50 into a document, as QJsonDocument reads an array
    // or an object at the top. They come off again after the writing.
    const QByteArray list = "[" + QByteArray(text_.data(), qsizetype(text_.size())) + "]";
    const QJsonDocument document = QJsonDocument::fromJson(list);
    const QByteArray text = QJsonDocument(document.array()).toJson(QJsonDocument::Compact);
    return text.mid(1).chopped(1).toStdString(); // without the brackets around it
}

// Walks the whole array each time. For a top-level list, TableJson::Count returns the number
// already found by the check.
std::int64_t Value::Count() const {
    std::int64_t count = 0;
    Elements elements(*this);
    for (Value element; elements.Next(element);)
        ++count;
    return count;
}

Value Value::Member(std::string_view key) const {
    if (!IsObject())
        return {};
    Value found;
    std::size_t at = SkipSpaces(text_, 1);
    // An empty object shows '}' here at once and is not entered. After a comma the check has made
    // sure of another key, so the loop ends just at the closing brace.
    while (text_[at] == '"') {
        const std::size_t keyEnd = SkipString(text_, at);
        const bool wanted = StringIs(text_.substr(at, keyEnd - at), key);
        at = SkipSpaces(text_, SkipSpaces(text_, keyEnd) + 1); // past the ':'
        const std::size_t valueEnd = SkipValue(text_, at);
        // The search goes on after a match, so that of two members with the same key the later one
        // wins, as it does in TableScan.
        if (wanted)
            found = Value(text_.substr(at, valueEnd - at));
        at = SkipSpaces(text_, valueEnd);
        if (text_[at] == ',')
            at = SkipSpaces(text_, at + 1);
    }
    return found;
}

// Any value but an array becomes an empty text, which Next takes as having no elements. For an
// array, `at_` rests on the first element or on the ']'.
Elements::Elements(Value array) : text_(array.IsArray() ? array.Text() : std::string_view()) {
    if (!text_.empty())
        at_ = SkipSpaces(text_, 1);
}

bool Elements::Next(Value& element) {
    // At the end `element` is left as it was. Between calls `at_` is on the start of an element or
    // on the closing bracket, never on a comma or a space.
    if (text_.empty() || text_[at_] == ']')
        return false;
    const std::size_t end = SkipValue(text_, at_);
    element = Value(text_.substr(at_, end - at_));
    at_ = SkipSpaces(text_, end);
    if (text_[at_] == ',')
        at_ = SkipSpaces(text_, at_ + 1);
    return true;
}

void CheckStatedSize(Value member, const char* name, int expected, const char* entries,
                     const char* what) {
    // Leaving the size out is allowed, but a null counts as stated and is refused below.
    if (member.IsAbsent())
        return;
    // A value that is not a whole number gives an empty optional, which differs from every
    // `expected`; so "2" in quotes is refused where 2 is asked for, while 2.0 is accepted.
    if (member.WholeNumber() != expected)
        Refuse(std::string("The table's \"") + name + "\" is " + member.Shown() +
               "; the definition's " + entries + " are " + std::to_string(expected) + " " + what +
               ".");
}

} // namespace json_table

namespace {

using json_table::Value;

// A key's place here is also its index in TableJson's `members_`, for the scan that fills it and
// the lookups that read it. A new key needs kKeys raised as well.
constexpr std::array<std::string_view, TableJson::kKeys> kTableKeys = {
    "level", "width", "height", "roomWidth", "roomHeight", "blocks", "rooms", "backgroundPalettes"};

int KeyIndex(std::string_view key) {
    for (std::size_t i = 0; i < kTableKeys.size(); ++i)
        if (kTableKeys[i] == key)
            return int(i);
    return -1;
}

} // namespace

// The checking pass: QJsonDocument's grammar and its errors, with the offset
// (in bytes from the start) where the reading stopped, as it gives them.
class TableScan {
  public:
    TableScan(std::string_view text, TableJson& table) : text_(text), table_(table) {}

    void Document() {
        // A UTF-8 byte order mark is stepped over, but it still counts in the offsets that errors
        // give.
        if (text_.size() > 3 && text_.substr(0, 3) == "\xEF\xBB\xBF")
            at_ = 3;
        // An empty text gives 0 here and is refused as an illegal value, as is a lone number or
        // string.
        const char token = NextToken();
        if (token == '{') {
            table_.object_ = true;
            Object(true);
        } else if (token == '[') {
            Array();
        } else {
            Fail(QJsonParseError::IllegalValue);
        }
        // Only spaces may follow the closing bracket; anything else would otherwise go unnoticed
        // by the readers.
        if (SkipSpace())
            Fail(QJsonParseError::GarbageAtEnd);
    }

  private:
    static constexpr int kNestingLimit = 1024;

    [[noreturn]] void Fail(QJsonParseError::ParseError error) {
        QJsonParseError parseError;
        parseError.error = error;
        json_table::Refuse("The table is not JSON: " + parseError.errorString().toStdString() +
                           " at byte " + std::to_string(at_) + ".");
    }

    // Whether text is left after the spaces.
    bool SkipSpace() {
        at_ = json_table::SkipSpaces(text_, at_);
        return at_ < text_.size();
    }

    // The next character after the spaces, taken; 0 at the end.
    char NextToken() {
        if (!SkipSpace())
            return 0;
        return text_[at_++];
    }

    // The limit also bounds the recursion through ValueAt, Object and Array: 1024 open brackets
    // pass and the next is refused. Object and Array each lower the depth again when they close.
    void Enter() {
        if (++depth_ > kNestingLimit)
            Fail(QJsonParseError::DeepNesting);
    }

    // After the '{'. At the top, the members the table's readers use are kept.
    void Object(bool top) {
        Enter();
        char token = NextToken();
        while (token == '"') {
            // NextToken has already taken the quote, so the key starts one character back;
            // StringIs expects both quotes in its span.
            const std::size_t keyStart = at_ - 1;
            // Has to come before StringIs, which decodes escapes without checking them.
            String();
            int index = -1;
            // Below the top no key is compared, so a "width" inside a block's object cannot be
            // taken for the table's.
            if (top) {
                const std::string_view key = text_.substr(keyStart, at_ - keyStart);
                for (std::size_t i = 0; i < kTableKeys.size() && index < 0; ++i)
                    if (json_table::StringIs(key, kTableKeys[i]))
                        index = int(i);
            }
            if (NextToken() != ':')
                Fail(QJsonParseError::MissingNameSeparator);
            if (!SkipSpace())
                Fail(QJsonParseError::UnterminatedObject);
            const std::size_t valueStart = at_;
            const std::int64_t count = ValueAt();
            // The spaces were skipped before `valueStart`, and ValueAt stops right behind the
            // value, so the span is exact. A repeated key overwrites both the earlier span and its
            // count.
            if (index >= 0)
                table_.members_[index] = {Value(text_.substr(valueStart, at_ - valueStart)), count};
            token = NextToken();
            if (token != ',')
                break;
            // After a comma there must be another key: a '}' is refused here, and any other
            // character but a quote ends the loop and is refused below.
            token = NextToken();
            if (token == '}')
                Fail(QJsonParseError::MissingObject);
        }
        if (token != '}')
            Fail(QJsonParseError::UnterminatedObject);
        --depth_;
    }

    // After the '['; the number of elements.
    std::int64_t Array() {
        Enter();
        std::int64_t count = 0;
        if (!SkipSpace())
            Fail(QJsonParseError::UnterminatedArray);
        // Only an empty list may close here. In [1,] the bracket after the comma reaches ValueAt,
        // which refuses it.
        if (text_[at_] == ']') {
            ++at_;
        } else {
            for (;;) {
                if (!SkipSpace())
                    Fail(QJsonParseError::UnterminatedArray);
                ValueAt();
                ++count;
                const char token = NextToken();
                if (token == ']')
                    break;
                if (token != ',') {
                    if (!SkipSpace())
                        Fail(QJsonParseError::UnterminatedArray);
                    Fail(QJsonParseError::MissingValueSeparator);
                }
            }
        }
        --depth_;
        return count;
    }

    // The value at the current place; for an array, its count.
    std::int64_t ValueAt() {
        // Callers have skipped the spaces and made sure that a character is left. It is taken
        // here, so Word, String, Array and Object start behind it.
        const char first = text_[at_++];
        switch (first) {
        case 'n':
            Word("ull");
            return 0;
        case 't':
            Word("rue");
            return 0;
        case 'f':
            Word("alse");
            return 0;
        case '"':
            String();
            return 0;
        case '[':
            return Array();
        case '{':
            Object(false);
            return 0;
        case ',':
            Fail(QJsonParseError::IllegalValue);
        case ']':
        case '}':
            Fail(QJsonParseError::MissingObject);
        default:
            // Number needs its first character, a sign or digit, so it is given back. Any other
            // stray character also comes here, leaves Number with an empty span and is refused as
            // an illegal number.
            --at_;
            Number();
            return 0;
        }
    }

    // The rest of null, true or false; a value is always followed by more
    // text in a document that closes.
    void Word(std::string_view rest) {
        if (text_.size() - at_ < rest.size() + 1)
            Fail(QJsonParseError::IllegalValue);
        for (const char c : rest)
            if (text_[at_++] != c)
                Fail(QJsonParseError::IllegalValue);
    }

    void Number() {
        const std::size_t start = at_;
        auto digits = [&] {
            while (at_ < text_.size() && text_[at_] >= '0' && text_[at_] <= '9')
                ++at_;
        };
        if (at_ < text_.size() && text_[at_] == '-')
            ++at_;
        const std::size_t wholeStart = at_;
        // A leading zero stands alone: in [012] the number ends after 0, and Array then refuses
        // the 1 for want of a comma.
        if (at_ < text_.size() && text_[at_] == '0')
            ++at_;
        else
            digits();
        const std::size_t wholeDigits = at_ - wholeStart;
        bool plain = true;
        if (at_ < text_.size() && text_[at_] == '.') {
            plain = false;
            ++at_;
            digits();
        }
        if (at_ < text_.size() && (text_[at_] == 'e' || text_[at_] == 'E')) {
            plain = false;
            ++at_;
            if (at_ < text_.size() && (text_[at_] == '-' || text_[at_] == '+'))
                ++at_;
            digits();
        }
        // A number lies inside an array or object, so a text that ends with one is cut short.
        if (at_ >= text_.size())
            Fail(QJsonParseError::TerminationByNumber);
        // A whole number of a few digits is always one; the cells are those.
        if (plain && wholeDigits > 0 && wholeDigits <= 15)
            return;
        // As QJsonDocument, which reads "1." and ".5" too, and refuses what
        // a double cannot hold (1e400, 1e-400).
        bool ok = false;
        QByteArray::fromRawData(text_.data() + start, qsizetype(at_ - start)).toDouble(&ok);
        if (!ok)
            Fail(QJsonParseError::IllegalNumber);
    }

    // After the opening quote: to past the closing one.
    void String() {
        bool escapes = false;
        while (at_ < text_.size() && text_[at_] != '"') {
            const auto c = static_cast<unsigned char>(text_[at_]);
            if (c == '\\')
                Escape(std::exchange(escapes, true));
            else if (c < 0x80)
                ++at_;
            else
                Utf8Character();
        }
        // Steps past the closing quote, or past the end when there was none. A quote that is the
        // last character is refused too, as the bracket around it is still open.
        ++at_;
        if (at_ >= text_.size())
            Fail(QJsonParseError::UnterminatedString);
    }

    // A backslash that ends the text is an unterminated string when it is the
    // string's first, as QJsonDocument words it.
    void Escape(bool escapesBefore) {
        ++at_;
        if (at_ >= text_.size())
            Fail(escapesBefore ? QJsonParseError::IllegalEscapeSequence
                               : QJsonParseError::UnterminatedString);
        if (text_[at_++] == 'u') {
            if (text_.size() - at_ < 4)
                Fail(QJsonParseError::IllegalEscapeSequence);
            for (int i = 0; i < 4; ++i, ++at_)
                if (HexDigitValue(text_[at_]) < 0)
                    Fail(QJsonParseError::IllegalEscapeSequence);
            return;
        }
        // Any other character stands for itself, as QJsonDocument reads it.
    }

    // One well-formed UTF-8 character of two bytes or more: no overlong
    // form, no surrogate, nothing beyond U+10FFFF.
    void Utf8Character() {
        // Past the end this gives 0, which lies outside every range tested below, so a character
        // cut off by the end is refused without a length test.
        const auto byte = [&](std::size_t i) {
            return at_ + i < text_.size() ? static_cast<unsigned char>(text_[at_ + i]) : 0u;
        };
        const unsigned lead = byte(0);
        std::size_t length = 0;
        unsigned low = 0x80, high = 0xBF; // the second byte's range
        // The leads 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 only codes
        // beyond U+10FFFF, so they fall through to the refusal, as does a continuation byte
        // without a lead.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            // E0 80 80 would spell U+0000 in three bytes; from E0 A0 80 on, which is U+0800, three
            // bytes are needed.
            if (lead == 0xE0)
                low = 0xA0;
            // ED 9F BF is U+D7FF, the last code before the surrogates, which would start at ED A0
            // 80.
            if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            // F4 8F BF BF is U+10FFFF, the highest code there is.
            if (lead == 0xF4)
                high = 0x8F;
        } else {
            Fail(QJsonParseError::IllegalUTF8String);
        }
        if (byte(1) < low || byte(1) > high)
            Fail(QJsonParseError::IllegalUTF8String);
        for (std::size_t i = 2; i < length; ++i)
            if (byte(i) < 0x80 || byte(i) > 0xBF)
                Fail(QJsonParseError::IllegalUTF8String);
        at_ += length;
    }

    std::string_view text_;
    TableJson& table_;
    std::size_t at_ = 0;
    int depth_ = 0;
};

// The scan fills this object while it checks. When it raises, the constructor does not finish, so
// no table with only some of its members found can be used.
TableJson::TableJson(std::string_view bytes) {
    TableScan(bytes, *this).Document();
}

json_table::Value TableJson::Member(std::string_view key) const {
    const int index = KeyIndex(key);
    return index < 0 ? Value() : members_[index].value;
}

// The count was noted during the check, so asking costs no walk. An empty list and a value that is
// no list both give 0; Member tells them apart.
std::int64_t TableJson::Count(std::string_view key) const {
    const int index = KeyIndex(key);
    return index < 0 ? 0 : members_[index].count;
}

} // namespace quelmo
