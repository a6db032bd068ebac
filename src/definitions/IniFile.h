#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <QString>

namespace quelmo {

// An INI file held whole in memory. Text is single-byte: every byte is kept
// as it is, nothing is re-encoded. Section names and keys match without
// regard to ASCII letter case.
class MemIniFile {
  public:
    MemIniFile() = default;

    // Parses the bytes of a file's content.
    static MemIniFile FromBytes(std::string_view bytes);

    // Reads the whole file. A missing file gives an empty INI; a file that
    // exists but cannot be read raises "Cannot open file <name>".
    static MemIniFile FromFile(const QString& fileName);

    // The raw value of an entry, or nothing when the section or key is absent.
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;

    std::string ReadString(std::string_view section, std::string_view key,
                           std::string_view defaultText) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view key,
                             std::int32_t defaultValue) const;
    bool ReadBool(std::string_view section, std::string_view key, bool defaultValue) const;

    // Keys of the section that counts, in file order (a duplicate key is
    // listed once per line).
    std::vector<std::string> Keys(std::string_view section) const;

    // The entries (key, value) of the section that counts, in file order,
    // duplicates included; a later one of the same key is the one that counts.
    std::vector<std::pair<std::string, std::string>> Entries(std::string_view section) const;

    // The names of all sections in file order, duplicates included.
    std::vector<std::string> SectionNames() const;

    // Replaces the entry in its place, or adds it at the end of the section
    // that counts, or adds the section at the end.
    void WriteString(std::string_view section, std::string_view key, std::string_view value);

    // The rewritten form: each section as "[name]", its kept lines and one
    // empty line, every line ended by CR LF.
    std::string ToBytes() const;

    // Replaces the file atomically with ToBytes(), keeping its permissions.
    // Raises "Cannot create file <name>" or "Stream write error"; on failure
    // the file on disk is left as it was.
    void UpdateFile(const QString& fileName) const;

  private:
    struct Line {
        std::string key;   // empty for a line without "="
        std::string value; // the whole trimmed line when there is no "="
        bool hasEquals = false;
    };
    struct Section {
        std::string name;
        std::vector<Line> lines;
    };

    const Section* FindSection(std::string_view name) const;
    Section* FindSection(std::string_view name);

    std::vector<Section> sections_;
};

} // namespace quelmo
