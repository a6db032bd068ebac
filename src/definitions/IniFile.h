// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <QString>

#include "definitions/LargeMemory.h"
#include "definitions/TextIndex.h"

namespace quelmo {

// Definition files larger than this are refused unread.
inline constexpr std::uint64_t kMaxDefinitionBytes = 16 * 1024 * 1024;

// One entry (a "key=value" line) of a section, trimmed as read.
struct IniEntry {
    std::string key;
    std::string value;
    int line = 0; // 1-based line number in the file
};

// One "[name]" line.
struct IniSection {
    std::string name;
    int line = 0; // 1-based line number in the file
};

// One section occurrence or entry as views into the file's bytes, which hold
// until the next write.
struct IniEntryView {
    std::string_view key;
    std::string_view value;
    int line = 0;
};
struct IniSectionView {
    std::string_view name;
    int line = 0;
    std::size_t firstEntry = 0; // its entries are EntryAt(firstEntry) .. EntryAt(endEntry - 1)
    std::size_t endEntry = 0;
};

// An INI file held whole in memory, as the bytes of the file. Text is
// single-byte: every byte is kept as it is, nothing is re-encoded, and a
// write changes only the bytes it must. Section names and keys match without
// regard to ASCII letter case; of two sections with the same name the later
// one counts, and within it the later of two entries with the same key.
// Lines end with CR LF, LF or CR. A UTF-8 byte-order mark at the start is
// skipped when reading and kept when writing; line numbers start after it.
class MemIniFile {
  public:
    MemIniFile() = default;

    // Parses the bytes of a file's content. Refuses bytes that are not a
    // single-byte text: raises "'<fileName>' is not a text definition file:
    // ..." when they start with a UTF-16 or UTF-32 byte-order mark or hold a
    // NUL byte (without a file name the text starts with "This").
    static MemIniFile FromBytes(std::string_view bytes, std::string_view fileName = {});

    // Reads the whole file through ReadRegularFile (at most
    // kMaxDefinitionBytes, regular files only). A missing file gives an empty
    // INI. Raises what ReadRegularFile and FromBytes raise.
    static MemIniFile FromFile(const QString& fileName);

    // The raw value of an entry, or nothing when the section or key is absent.
    [[nodiscard]] std::optional<std::string> Value(std::string_view section,
                                                   std::string_view key) const;

    [[nodiscard]] std::string ReadString(std::string_view section, std::string_view key,
                                         std::string_view defaultText) const;
    [[nodiscard]] std::int32_t ReadInteger(std::string_view section, std::string_view key,
                                           std::int32_t defaultValue) const;
    [[nodiscard]] bool ReadBool(std::string_view section, std::string_view key,
                                bool defaultValue) const;

    // Keys of the section that counts, in file order (a duplicate key is
    // listed once per line).
    std::vector<std::string> Keys(std::string_view section) const;

    // The entries of the section that counts, in file order, duplicates
    // included; a later one of the same key is the one that counts.
    std::vector<IniEntry> Entries(std::string_view section) const;

    // Calls visit(key, value, line) for each entry of the section that counts,
    // in file order, duplicates included, as Entries() lists them. The views
    // hold until the next write.
    template <typename Visit> void ForEachEntry(std::string_view section, Visit&& visit) const {
        if (const Section* found = FindSection(section)) {
            for (std::size_t e = found->firstEntry; e < EndEntry(*found); ++e) {
                const IniEntryView entry = EntryAt(e);
                visit(entry.key, entry.value, entry.line);
            }
        }
    }

    // The names of all sections in file order, duplicates included.
    std::vector<std::string> SectionNames() const;

    // All sections in file order with the line of their "[name]" line,
    // duplicates included.
    std::vector<IniSection> Sections() const;

    // Every section in file order, duplicates included, by index; and every
    // entry of every section in file order, by index.
    [[nodiscard]] std::size_t SectionCount() const { return sections_.size(); }
    [[nodiscard]] IniSectionView SectionAt(std::size_t index) const;
    [[nodiscard]] IniEntryView EntryAt(std::size_t index) const;
    // The name of SectionAt(index) alone.
    [[nodiscard]] std::string_view SectionNameAt(std::size_t index) const;
    // The key of EntryAt(index) alone, without finding its value.
    [[nodiscard]] std::string_view EntryKeyAt(std::size_t index) const;

    // The index of the section of that name that counts (the last one), or
    // nothing when there is none.
    [[nodiscard]] std::optional<std::size_t> CountingSection(std::string_view name) const;

    // Sets the value of the entry that counts, changing only the bytes of its
    // value (key spelling, spaces and line end stay). A missing entry becomes
    // a new line after the last entry of the section that counts (after its
    // "[name]" line when it has none); a missing section is added at the end
    // of the file. New lines end with the file's first line end, or CR LF
    // when it has none. `section`, `key` and `value` must not hold line ends;
    // `key` must not hold "=" nor `section` "]".
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The file's bytes as they are after the writes made so far.
    const std::string& Bytes() const { return text_; }

    // Replaces the file atomically with Bytes(), keeping its permissions.
    // Raises "Cannot create file <name>" or "Stream write error"; on failure
    // the file on disk is left as it was.
    void UpdateFile(const QString& fileName) const;

  private:
    // Byte offsets into text_.
    struct Span {
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    // Where a line's content ends and where the next line starts (the same
    // when the line is the last one and has no line end).
    struct LineBounds {
        std::size_t contentEnd = 0;
        std::size_t nextLine = 0;
    };
    // A definition can hold millions of entries and sections, so each is a
    // few 32-bit offsets into text_; the rest is found again from the bytes.
    struct Entry {
        std::uint32_t keyBegin = 0; // the key runs to the "=", less its trailing spaces
        std::uint32_t equals = 0;   // the value follows, to the end of the line
        int line = 0;
    };
    struct Section {
        std::uint32_t nameBegin = 0;
        std::uint32_t nameEnd = 0;
        int line = 0;
        std::uint32_t firstEntry = 0; // its entries run to the next section's first
    };

    static MemIniFile FromText(std::string text, std::string_view fileName);
    void Parse();
    std::string_view Text(Span span) const;
    // The name of section i, for the index of names.
    auto SectionNameOf() const {
        return [this](std::uint32_t i) {
            return Text(Span{sections_[i].nameBegin, sections_[i].nameEnd});
        };
    }
    // The bounds of the line that holds the byte at `offset`.
    LineBounds BoundsOfLineAt(std::size_t offset) const;
    const Section* FindSection(std::string_view name) const;
    std::size_t EndEntry(const Section& section) const {
        const std::size_t next = std::size_t(&section - sections_.data()) + 1;
        return next < sections_.size() ? sections_[next].firstEntry : entries_.size();
    }
    Span KeyOf(const Entry& entry) const;
    Span ValueOf(const Entry& entry) const;
    std::string LineEnd() const;
    // Replaces `count` bytes at `offset` with `insert`, then parses again.
    void Splice(std::size_t offset, std::size_t count, std::string_view insert);

    std::string text_;
    std::size_t bodyStart_ = 0; // after a UTF-8 byte-order mark
    std::vector<Section, LargeAllocator<Section>> sections_;
    std::vector<Entry, LargeAllocator<Entry>> entries_; // of all sections, in file order
    LastIndexByText sectionIndex_;                      // of the sections that count, by name
};

} // namespace quelmo
