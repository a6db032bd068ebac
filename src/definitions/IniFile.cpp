// SPDX-License-Identifier: GPL-3.0-or-later
#include "definitions/IniFile.h"

#include <algorithm>
#include <cstring>

#include "definitions/AtomicFile.h"
#include "definitions/Error.h"
#include "definitions/Notation.h"
#include "definitions/RegularFile.h"

namespace quelmo {

namespace {

// Holds an INI file as its raw bytes in text_, with tables of 32-bit offsets into them for
// sections and entries. Both ways of loading pass through FromText, which refuses unsuitable bytes
// before Parse builds the tables. Reads find the last section of a name through sectionIndex_,
// search its entries from the end and trim keys and values only then. Writes change text_ through
// Splice, which parses again, so offsets, references and views taken earlier no longer hold.
// Nothing reaches the disk until UpdateFile.
constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

bool StartsWith(std::string_view text, std::string_view prefix) {
    // substr clamps its length, so a text shorter than the prefix compares unequal instead of
    // being read past its end.
    return text.substr(0, prefix.size()) == prefix;
}

// Wide encodings would be misread byte by byte, and a NUL byte cuts text
// short in other tools; such a file is refused before anything can write it.
void CheckIsSingleByteText(std::string_view bytes, std::string_view fileName) {
    using namespace std::string_view_literals;
    const std::string subject =
        fileName.empty() ? std::string("This") : "'" + std::string(fileName) + "'";
    const std::string refusal = subject + " is not a text definition file: ";
    // UTF-32 is tested before UTF-16 because its little-endian mark FF FE 00 00 begins with the
    // UTF-16 mark FF FE. The sv suffix keeps the zero bytes in the literals; as plain C strings
    // they would end at the first one.
    if (StartsWith(bytes, "\xFF\xFE\0\0"sv) || StartsWith(bytes, "\0\0\xFE\xFF"sv))
        throw QuelmoError(refusal + "it starts with a UTF-32 byte-order mark.");
    if (StartsWith(bytes, "\xFF\xFE"sv) || StartsWith(bytes, "\xFE\xFF"sv))
        throw QuelmoError(refusal + "it starts with a UTF-16 byte-order mark.");
    // Comes after the mark tests so that a marked UTF-16 file is reported by its encoding and not
    // by its first NUL. The offset counts from 0 and includes any UTF-8 mark.
    if (const std::size_t nul = bytes.find('\0'); nul != std::string_view::npos)
        throw QuelmoError(refusal + "it holds a NUL byte at offset " + std::to_string(nul) + ".");
}

} // namespace

MemIniFile MemIniFile::FromBytes(std::string_view bytes, std::string_view fileName) {
    return FromText(std::string(bytes), fileName);
}

MemIniFile MemIniFile::FromFile(const QString& fileName) {
    auto bytes = ReadRegularFile<std::string>(fileName, kMaxDefinitionBytes, "definition files");
    if (!bytes)
        return MemIniFile();
    return FromText(std::move(*bytes), fileName.toStdString());
}

MemIniFile MemIniFile::FromText(std::string text, std::string_view fileName) {
    CheckIsSingleByteText(text, fileName);
    if (text.size() >= 0xFFFFFFFFu) // offsets are 32 bits
        throw QuelmoError("Out of memory");
    MemIniFile ini;
    ini.text_ = std::move(text);
    ini.Parse();
    return ini;
}

// Scans forward only, so `offset` may lie anywhere in the line's content. For "a=1\r\nb", offset 0
// gives contentEnd 3 and nextLine 5; offset 5 gives 6 for both, as that line has no line end.
MemIniFile::LineBounds MemIniFile::BoundsOfLineAt(std::size_t offset) const {
    LineBounds bounds;
    // A plain loop: find_first_of looks up the set for every byte, and
    // definitions can have millions of short lines.
    const char* const text = text_.data();
    const std::size_t size = text_.size();
    std::size_t end = std::min(offset, size);
    while (end < size && text[end] != '\n' && text[end] != '\r')
        ++end;
    bounds.contentEnd = end;
    bounds.nextLine = bounds.contentEnd;
    if (bounds.nextLine < text_.size()) {
        ++bounds.nextLine;
        // CR LF is one line end, so the LF is stepped over too; otherwise it would count as an
        // empty line.
        if (text_[bounds.contentEnd] == '\r' && bounds.nextLine < text_.size() &&
            text_[bounds.nextLine] == '\n')
            ++bounds.nextLine;
    }
    return bounds;
}

std::string_view MemIniFile::Text(Span span) const {
    return std::string_view(text_).substr(span.begin, span.end - span.begin);
}

MemIniFile::Span MemIniFile::KeyOf(const Entry& entry) const {
    std::size_t end = entry.equals;
    // Parse has already skipped the leading blanks, so only the end moves. In "name  = x" it goes
    // back from 6 to 4. Stopping at keyBegin gives a line such as "=x" an empty key.
    while (end > entry.keyBegin && static_cast<unsigned char>(text_[end - 1]) <= 32)
        --end;
    return Span{entry.keyBegin, end};
}

MemIniFile::Span MemIniFile::ValueOf(const Entry& entry) const {
    const std::size_t from = std::size_t(entry.equals) + 1;
    // The value runs from the first "=" to the end of the line, so "a=b=c" has the value "b=c".
    // For an "=" that is the last byte of the file, `from` equals the text's size, which substr
    // accepts.
    const std::string_view rest =
        std::string_view(text_).substr(from, BoundsOfLineAt(from).contentEnd - from);
    const std::string_view value = TrimControl(rest);
    if (value.empty()) // an empty value sits just after the "="
        return Span{from, from};
    // The trimmed view points into text_, so the pointer difference is its offset. WriteString
    // replaces exactly this span, which is why blanks around a value survive a write.
    const std::size_t begin = std::size_t(value.data() - text_.data());
    return Span{begin, begin + value.size()};
}

// Rebuilds all tables from text_ and must run after each change to it, since one inserted byte
// shifts the offsets behind it.
void MemIniFile::Parse() {
    sections_.clear();
    entries_.clear();
    sectionIndex_.Clear();
    bodyStart_ = StartsWith(text_, kUtf8Mark) ? kUtf8Mark.size() : 0;
    const std::string_view text = text_;
    // Room for the sections, counted as the lines that start with "[": at
    // most one per line, so a file of brackets cannot reserve more.
    std::size_t likelySections = text.substr(bodyStart_, 1) == "[" ? 1 : 0;
    // The search starts one past bodyStart_ so that text[at - 1] exists; the first position was
    // tested above. An indented "[" is not counted, which only means the vector may have to grow.
    for (std::size_t at = text.find('[', bodyStart_ + 1); at != std::string_view::npos;
         at = text.find('[', at + 1)) {
        if (text[at - 1] == '\n' || text[at - 1] == '\r')
            ++likelySections;
    }
    sections_.reserve(likelySections);
    // Entries are lines with "=": at most as many as either.
    entries_.reserve(std::min(std::size_t(std::count(text.begin(), text.end(), '=')),
                              std::size_t(std::count(text.begin(), text.end(), '\n')) +
                                  std::size_t(std::count(text.begin(), text.end(), '\r')) + 1));
    // `part` must be a view into `text`, or the difference means nothing.
    auto offsetOf = [&text](std::string_view part) {
        return std::uint32_t(part.data() - text.data());
    };

    int number = 0;
    std::size_t start = bodyStart_;
    const char* const bytes = text.data();
    const std::size_t size = text.size();
    auto isControl = [](char c) { return static_cast<unsigned char>(c) <= 32; };
    // A text that ends with a line end has no empty line after it. One pass
    // over the bytes: definitions can have millions of two-byte lines.
    while (start < size) {
        ++number;
        std::size_t end = start;
        while (end < size && bytes[end] != '\n' && bytes[end] != '\r')
            ++end;
        std::size_t next = end;
        if (next < size) {
            ++next;
            if (bytes[end] == '\r' && next < size && bytes[next] == '\n')
                ++next;
        }
        std::size_t first = start;
        std::size_t last = end; // one past the line's last byte, trimmed
        while (first < last && isControl(bytes[first]))
            ++first;
        while (last > first && isControl(bytes[last - 1]))
            --last;
        // Has to be set before the `continue` statements below, or a skipped line would be read
        // again forever.
        start = next;

        // Blank lines and ";" lines are skipped but still counted in `number`. "#" has no special
        // meaning: "#a=1" is an entry with the key "#a".
        if (first == last || bytes[first] == ';')
            continue;
        // Tested before the search for "=", so "[a=b]" is a section named "a=b", while "[a]=1"
        // does not end in "]" and becomes an entry.
        if (last - first >= 2 && bytes[first] == '[' && bytes[last - 1] == ']') {
            const std::string_view name = TrimControl(text.substr(first + 1, last - first - 2));
            // A section stores only where its entries start. With two entries under [a] and then
            // [b], the values are 0 and 2, and EndEntry takes the end of [a] from [b].
            sections_.push_back(Section{offsetOf(name), offsetOf(name) + std::uint32_t(name.size()),
                                        number, std::uint32_t(entries_.size())});
            // Follows the push_back because the name reader looks the new section up in sections_.
            sectionIndex_.Put(std::uint32_t(sections_.size() - 1), SectionNameOf());
            continue;
        }
        // Lines before the first section belong to none and get no entry, though their bytes stay
        // in text_.
        if (sections_.empty())
            continue;
        // The search is bounded by the trimmed line, so it cannot find an "=" on a later one.
        const void* eq = std::memchr(bytes + first, '=', last - first);
        if (!eq)
            continue;
        entries_.push_back(Entry{std::uint32_t(first),
                                 std::uint32_t(static_cast<const char*>(eq) - bytes), number});
    }
}

std::optional<std::size_t> MemIniFile::CountingSection(std::string_view name) const {
    if (const Section* found = FindSection(name))
        return std::size_t(found - sections_.data());
    return std::nullopt;
}

const MemIniFile::Section* MemIniFile::FindSection(std::string_view name) const {
    // The name reader captures `this`, so it is made for each call; one kept from earlier would
    // still point to the old object after a copy or move.
    const auto found = sectionIndex_.Find(name, SectionNameOf());
    return found ? &sections_[*found] : nullptr;
}

std::optional<std::string> MemIniFile::Value(std::string_view section, std::string_view key) const {
    const Section* found = FindSection(section);
    if (!found)
        return std::nullopt;
    // Runs from the end so that the last duplicate wins: with k=1 and then k=2 the result is "2".
    // `e` is one past the candidate and is lowered inside the loop, so an empty section ends it at
    // once.
    for (std::size_t e = EndEntry(*found); e > found->firstEntry;) {
        const Entry& entry = entries_[--e];
        if (SameTextIgnoringCase(Text(KeyOf(entry)), key))
            return std::string(Text(ValueOf(entry)));
    }
    return std::nullopt;
}

std::string MemIniFile::ReadString(std::string_view section, std::string_view key,
                                   std::string_view defaultText) const {
    // The default stands in only for an absent entry; "key=" gives an empty string.
    if (auto value = Value(section, key))
        return std::move(*value);
    return std::string(defaultText);
}

std::int32_t MemIniFile::ReadInteger(std::string_view section, std::string_view key,
                                     std::int32_t defaultValue) const {
    const auto value = Value(section, key);
    if (!value)
        return defaultValue;
    // The default serves twice: for an absent entry and for a value that does not parse as an
    // integer.
    return ParseIntegerValue(*value).value_or(defaultValue);
}

bool MemIniFile::ReadBool(std::string_view section, std::string_view key, bool defaultValue) const {
    // Any integer other than 0 is true. The default travels as 1 or 0, so an absent or unparsable
    // value gives it back unchanged.
    return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

std::vector<std::string> MemIniFile::Keys(std::string_view section) const {
    std::vector<std::string> keys;
    if (const Section* found = FindSection(section)) {
        keys.reserve(EndEntry(*found) - found->firstEntry);
        for (std::size_t e = found->firstEntry; e < EndEntry(*found); ++e)
            keys.emplace_back(Text(KeyOf(entries_[e])));
    }
    return keys;
}

std::vector<IniEntry> MemIniFile::Entries(std::string_view section) const {
    std::vector<IniEntry> entries;
    ForEachEntry(section, [&entries](std::string_view key, std::string_view value, int line) {
        entries.push_back(IniEntry{std::string(key), std::string(value), line});
    });
    return entries;
}

std::vector<std::string> MemIniFile::SectionNames() const {
    std::vector<std::string> names;
    names.reserve(sections_.size());
    for (const Section& section : sections_)
        names.emplace_back(Text(Span{section.nameBegin, section.nameEnd}));
    return names;
}

std::vector<IniSection> MemIniFile::Sections() const {
    std::vector<IniSection> sections;
    sections.reserve(sections_.size());
    for (const Section& section : sections_)
        sections.push_back(
            IniSection{std::string(Text(Span{section.nameBegin, section.nameEnd})), section.line});
    return sections;
}

// `index` must be below SectionCount(); it is not checked here, nor in the other lookups by index.
IniSectionView MemIniFile::SectionAt(std::size_t index) const {
    const Section& section = sections_[index];
    return IniSectionView{Text(Span{section.nameBegin, section.nameEnd}), section.line,
                          section.firstEntry, EndEntry(section)};
}

std::string_view MemIniFile::SectionNameAt(std::size_t index) const {
    return Text(Span{sections_[index].nameBegin, sections_[index].nameEnd});
}

std::string_view MemIniFile::EntryKeyAt(std::size_t index) const {
    return Text(KeyOf(entries_[index]));
}

IniEntryView MemIniFile::EntryAt(std::size_t index) const {
    const Entry& entry = entries_[index];
    return IniEntryView{Text(KeyOf(entry)), Text(ValueOf(entry)), entry.line};
}

std::string MemIniFile::LineEnd() const {
    // The first line end decides for the whole file, even a mixed one: "[a]\r\nx=1\n" gives CR LF.
    const std::size_t end = text_.find_first_of("\r\n", bodyStart_);
    if (end == std::string::npos)
        return "\r\n";
    if (text_[end] == '\n')
        return "\n";
    return end + 1 < text_.size() && text_[end + 1] == '\n' ? "\r\n" : "\r";
}

// References into sections_ and entries_ are dead after this call, so callers must copy what they
// need first or look it up again.
void MemIniFile::Splice(std::size_t offset, std::size_t count, std::string_view insert) {
    text_.replace(offset, count, insert);
    Parse();
}

void MemIniFile::WriteString(std::string_view section, std::string_view key,
                             std::string_view value) {
    const std::string lineEnd = LineEnd();
    if (!FindSection(section)) {
        // A last line without a line end gets one, so the new section starts
        // a line of its own.
        std::string added;
        // Comparing with bodyStart_ keeps a file that is empty, or holds only the UTF-8 mark, from
        // getting a blank first line.
        if (text_.size() > bodyStart_ && text_.back() != '\n' && text_.back() != '\r')
            added = lineEnd;
        added += "[" + std::string(section) + "]" + lineEnd;
        Splice(text_.size(), 0, added);
    }
    // Looked up again because adding a section has rebuilt sections_.
    const Section& target = *FindSection(section);

    // The entry that a read would see: the last one of that key.
    for (std::size_t e = EndEntry(target); e > target.firstEntry;) {
        const Entry& entry = entries_[--e];
        if (SameTextIgnoringCase(Text(KeyOf(entry)), key)) {
            const Span old = ValueOf(entry);
            // "Size = 10 " set to 12 becomes "Size = 12 ". The return must follow directly, since
            // `entry` and `target` refer to tables that Splice has rebuilt.
            Splice(old.begin, old.end - old.begin, value);
            return;
        }
    }

    const std::string entry = std::string(key) + "=" + std::string(value);
    // A name or value ends inside its line, so the line end that follows it
    // is its line's.
    const std::size_t end = EndEntry(target);
    // Anchored to the last entry, not to the next section, so blank lines and comments after that
    // entry stay behind the new line. Without entries, nameEnd leads to the "[name]" line.
    const LineBounds after =
        BoundsOfLineAt(end == target.firstEntry ? target.nameEnd : ValueOf(entries_[end - 1]).end);
    // With a line end present, the new line goes after it and brings its own. Otherwise the line
    // end goes in front, and the file still ends without one.
    if (after.nextLine > after.contentEnd)
        Splice(after.nextLine, 0, entry + lineEnd);
    else // the last line of the file, without a line end
        Splice(after.contentEnd, 0, lineEnd + entry);
}

void MemIniFile::UpdateFile(const QString& fileName) const {
    // Writes text_ as it stands, including the UTF-8 mark, comments and lines that Parse skipped.
    ReplaceFileAtomically(fileName, text_.data(), text_.size());
}

} // namespace quelmo
