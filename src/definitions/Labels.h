// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <QString>

namespace quelmo {

// One name of a game's labels file: a CPU address (in a known bank or not),
// or an offset into PRG ROM.
struct Label {
    std::string name;
    enum class Space { Cpu, Prg } space = Space::Cpu;
    std::optional<std::int64_t> bank; // of a CPU address, when the file says it
    std::int64_t value = 0;           // the CPU address or the PRG offset

    bool operator==(const Label&) const = default;
};

// The formats of labels files, told apart by the file name's ending:
// ".nl" is FCEUX's ($AB41#name#comment, one file per bank, the bank number
// in hex before ".nl": game.nes.3.nl), ".mlb" Mesen's (P:2B41:name, a PRG
// offset), anything else ld65's -Ln output (al 00AB41 .name).
enum class LabelFormat { Ld65, Fceux, Mesen };
LabelFormat LabelFormatOf(const QString& fileName);

// The bank of an FCEUX file named game.nes.<hex>.nl; nothing for other names
// (game.nes.ram.nl, game.nl).
std::optional<std::int64_t> FceuxBankOf(const QString& fileName);

// Limits that keep a damaged or hostile file from taking unbounded memory.
inline constexpr std::uint64_t kMaxLabelFileBytes = 64u << 20;
inline constexpr std::size_t kMaxLabelNameBytes = 255;

// The labels of one or more files. The first label of a name counts.
class LabelTable {
  public:
    // Adds the labels of `text`, in `format`, read from `fileName` (for
    // messages). Lines that are no label are skipped and counted.
    void AddText(std::string_view text, LabelFormat format, std::optional<std::int64_t> bank,
                 const std::string& fileName);

    // Reads the file at `path`. Raises QuelmoError when it cannot be read,
    // is missing or is larger than kMaxLabelFileBytes.
    void AddFile(const QString& path);

    // The label of that name; a leading "_" of cc65's C names may be left
    // out ("metatiles1" finds "_metatiles1").
    const Label* Find(std::string_view name) const;

    // The label name nearest to `name` (a few letters' edits, any letter
    // case), to suggest for a mistyped one.
    std::optional<std::string> Nearest(std::string_view name) const;

    std::size_t size() const { return labels_.size(); }

    // "labels.txt line 7" for the first few skipped lines, and their count.
    const std::vector<std::string>& SkippedLines() const { return skipped_; }
    std::int64_t SkippedCount() const { return skippedCount_; }

  private:
    void Add(Label label);
    void Skip(const std::string& fileName, std::int64_t line);

    std::vector<Label> labels_;
    std::unordered_map<std::string, std::size_t> byName_;
    std::vector<std::string> skipped_;
    std::int64_t skippedCount_ = 0;
};

} // namespace quelmo
