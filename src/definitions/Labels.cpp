// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/Labels.h"

#include <algorithm>

#include <QFileInfo>

#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "definitions/RegularFile.h"

namespace quelmo {

namespace {

// Skipped lines beyond this many are still counted, but their text is not kept.
constexpr std::size_t kShownSkippedLines = 5;

bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// 1 to 8 hex digits, nothing else.
std::optional<std::int64_t> HexNumber(std::string_view text) {
    // The digit check and the limit of 8 come before std::stoll, which therefore cannot throw
    // here; the largest result is FFFFFFFF, which fits the 64-bit type.
    if (text.empty() || text.size() > 8 || !std::all_of(text.begin(), text.end(), IsHexDigit))
        return std::nullopt;
    return std::stoll(std::string(text), nullptr, 16);
}

// The cast to unsigned lets bytes from 80 to FF pass; as plain signed chars they would compare
// below the space. "#" and ":" are refused because they separate fields in the FCEUX and Mesen
// formats.
bool IsNameByte(char c) {
    return std::uint8_t(c) > ' ' && c != '#' && c != ':';
}

bool IsName(std::string_view name) {
    return !name.empty() && name.size() <= kMaxLabelNameBytes &&
           std::all_of(name.begin(), name.end(), IsNameByte);
}

// Cuts the text before the separator off the front of `rest` and moves `rest` past it:
// "P:2B41:name" gives "P" and leaves "2B41:name". Without a separator the whole text is returned
// and `rest` becomes empty, so a missing later field reads as an empty one.
std::string_view Field(std::string_view& rest, char separator) {
    const std::size_t at = rest.find(separator);
    const std::string_view field = rest.substr(0, at);
    rest = at == std::string_view::npos ? std::string_view() : rest.substr(at + 1);
    return field;
}

// Levenshtein distance ignoring ASCII case, stopping early past `limit`.
std::size_t EditDistance(std::string_view a, std::string_view b, std::size_t limit) {
    // Each edit changes the length by at most one, so the difference in length is already a lower
    // bound on the distance.
    if ((a.size() > b.size() ? a.size() - b.size() : b.size() - a.size()) > limit)
        return limit + 1;
    // One row of the table is enough: after round i, row[j] is the distance between the first i
    // bytes of `a` and the first j of `b`.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j)
        row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        std::size_t diagonal = row[0];
        row[0] = i;
        std::size_t best = row[0];
        for (std::size_t j = 1; j <= b.size(); ++j) {
            // The old row[j] is needed twice, as the cell above now and as the diagonal of the
            // next column, so it is saved before being overwritten.
            const std::size_t above = row[j];
            const std::size_t cost = LowerAscii(a[i - 1]) == LowerAscii(b[j - 1]) ? 0 : 1;
            row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + cost});
            diagonal = above;
            best = std::min(best, row[j]);
        }
        // The smallest value of a row never falls in later rows, so the final distance must exceed
        // the limit too.
        if (best > limit)
            return limit + 1;
    }
    return row[b.size()];
}

} // namespace

LabelFormat LabelFormatOf(const QString& fileName) {
    if (fileName.endsWith(QStringLiteral(".nl"), Qt::CaseInsensitive))
        return LabelFormat::Fceux;
    if (fileName.endsWith(QStringLiteral(".mlb"), Qt::CaseInsensitive))
        return LabelFormat::Mesen;
    return LabelFormat::Ld65;
}

// Looks at the part just before the ending: "game.nes.1F.nl" has four parts and gives 31. With
// fewer than three parts there is no room for a bank.
std::optional<std::int64_t> FceuxBankOf(const QString& fileName) {
    const QString name = QFileInfo(fileName).fileName();
    const QStringList parts = name.split(QLatin1Char('.'));
    if (parts.size() < 3)
        return std::nullopt;
    return HexNumber(parts[parts.size() - 2].toStdString());
}

void LabelTable::Add(Label label) {
    // The index stored is the size before the push, which is where the label lands. When the name
    // is already known emplace inserts nothing and the label is dropped, so byName_ and labels_
    // stay in step.
    if (byName_.emplace(label.name, labels_.size()).second)
        labels_.push_back(std::move(label));
}

void LabelTable::Skip(const std::string& fileName, std::int64_t line) {
    if (skipped_.size() < kShownSkippedLines)
        skipped_.push_back(fileName + " line " + std::to_string(line));
    ++skippedCount_;
}

void LabelTable::AddText(std::string_view text, LabelFormat format,
                         std::optional<std::int64_t> bank, const std::string& fileName) {
    std::int64_t lineNumber = 0;
    while (!text.empty()) {
        // Trimming also removes the CR of a CR LF line end. Blank lines advance the line number,
        // which keeps messages right, but are not counted as skipped.
        std::string_view line = TrimControl(Field(text, '\n'));
        ++lineNumber;
        if (line.empty())
            continue;
        switch (format) {
        case LabelFormat::Ld65: {
            // al 00AB41 .name; the address's high byte is no bank in ld65's output.
            if (line.substr(0, 3) != "al ") {
                Skip(fileName, lineNumber);
                break;
            }
            std::string_view rest = TrimControl(line.substr(3));
            std::string_view address = Field(rest, ' ');
            // The address may carry a "C:" prefix, as in "al C:AB41 .name", which HexNumber would
            // refuse.
            if (address.substr(0, 2) == "C:")
                address.remove_prefix(2);
            rest = TrimControl(rest);
            const auto value = HexNumber(address);
            if (!value || rest.empty() || rest[0] != '.' || !IsName(rest.substr(1))) {
                Skip(fileName, lineNumber);
                break;
            }
            // The leading "." is dropped from the name, and the mask keeps 16 bits: 01AB41 becomes
            // AB41.
            Add(Label{std::string(rest.substr(1)), Label::Space::Cpu, std::nullopt,
                      *value & 0xFFFF});
            break;
        }
        case LabelFormat::Fceux: {
            // $AB41#name#comment, $AB41/10#name#; "\" continues a comment.
            if (line[0] == '\\')
                break;
            std::string_view rest = line;
            // The first "#" ends the address field, then "/" cuts off what follows the address:
            // "$AB41/10#name#" yields "$AB41" and "name", one label at the start address.
            std::string_view address = Field(rest, '#');
            address = Field(address, '/');
            const std::string_view name = Field(rest, '#');
            const auto value = address.size() > 1 && address[0] == '$'
                                   ? HexNumber(address.substr(1))
                                   : std::nullopt;
            if (!value || *value > 0xFFFF) {
                Skip(fileName, lineNumber);
                break;
            }
            if (name.empty()) // a comment only
                break;
            if (!IsName(name)) {
                Skip(fileName, lineNumber);
                break;
            }
            // The bank comes from the caller and is the same for every line of the text.
            Add(Label{std::string(name), Label::Space::Cpu, bank, *value});
            break;
        }
        case LabelFormat::Mesen: {
            // P:2B41:name:comment or P:2B41-2B4F:name; Mesen 2 writes NesPrgRom.
            // Other memory types (RAM, save RAM, registers) are no PRG bytes.
            std::string_view rest = line;
            const std::string_view type = Field(rest, ':');
            std::string_view address = Field(rest, ':');
            // Of a range only the start is kept, so "2B41-2B4F" becomes 2B41.
            address = Field(address, '-');
            const std::string_view name = Field(rest, ':');
            const auto value = HexNumber(address);
            // This check comes before the one on the memory type, so a malformed line is counted
            // as skipped whatever its type, while a well-formed line of another type is passed
            // over uncounted.
            if (type.empty() || !value) {
                Skip(fileName, lineNumber);
                break;
            }
            if (type != "P" && type != "NesPrgRom")
                break;
            if (name.empty())
                break;
            if (!IsName(name)) {
                Skip(fileName, lineNumber);
                break;
            }
            Add(Label{std::string(name), Label::Space::Prg, std::nullopt, *value});
            break;
        }
        }
    }
}

void LabelTable::AddFile(const QString& path) {
    const std::string shown = QFileInfo(path).fileName().toStdString();
    const auto text = ReadRegularFile<std::string>(path, kMaxLabelFileBytes, "labels files");
    if (!text)
        throw QuelmoError("The labels file " + shown + " does not exist");
    const LabelFormat format = LabelFormatOf(path);
    // Only FCEUX names carry a bank; for other formats a hex-looking part of the file name is not
    // taken for one.
    AddText(*text, format, format == LabelFormat::Fceux ? FceuxBankOf(path) : std::nullopt, shown);
}

// The exact spelling is tried first, so "a" wins over "_a" when both exist. The pointer leads into
// labels_ and may dangle once more labels are added.
const Label* LabelTable::Find(std::string_view name) const {
    for (const std::string& candidate : {std::string(name), "_" + std::string(name)}) {
        const auto found = byName_.find(candidate);
        if (found != byName_.end())
            return &labels_[found->second];
    }
    return nullptr;
}

std::optional<std::string> LabelTable::Nearest(std::string_view name) const {
    // A third of the length, from 1 to 3 edits: a name of 4 bytes allows 1, one of 10 allows 3.
    const std::size_t limit = std::clamp<std::size_t>(name.size() / 3, 1, 3);
    std::optional<std::string> best;
    std::size_t bestDistance = limit + 1;
    for (const Label& label : labels_) {
        std::string_view candidate = label.name;
        // The "_" is left out of the comparison and of the suggestion unless the user typed one;
        // Find accepts the shorter form.
        if (candidate.size() > 1 && candidate[0] == '_' && (name.empty() || name[0] != '_'))
            candidate.remove_prefix(1);
        const std::size_t distance = EditDistance(name, candidate, limit);
        // bestDistance starts one past the limit, the value EditDistance returns on giving up, so
        // such labels are never chosen. On a tie the label added first stays.
        if (distance < bestDistance) {
            bestDistance = distance;
            best = std::string(candidate);
        }
    }
    return best;
}

} // namespace quelmo
