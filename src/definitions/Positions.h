// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <QString>

#include "definitions/CpuMapping.h"
#include "definitions/Error.h"
#include "definitions/Labels.h"

namespace quelmo {

// A position key's value written as a CPU address or a label rather than a
// file position: cpu:AB41, cpu:3:AB41, label:name, label:name+10.
struct PositionNotation {
    enum class Kind { Cpu, Label } kind = Kind::Cpu;
    std::optional<std::int64_t> bank; // cpu:BANK:ADDRESS
    std::int64_t address = 0;         // of cpu:
    std::string label;                // of label:
    std::int64_t offset = 0;          // label:name+N or -N, hex
};

// Whether `text` starts with "cpu:" or "label:" (any letter case): then it is
// read as a notation, and plain hex otherwise.
bool IsPositionNotation(std::string_view text);

// What went wrong with a notation, for the check's codes.
enum class PositionProblem { Malformed, UnknownLabel, OutsidePrg, Ambiguous, NoMapping, Labels };

class PositionError : public QuelmoError {
  public:
    PositionError(PositionProblem problem, const std::string& text)
        : QuelmoError(text), problem_(problem) {}
    PositionProblem Problem() const { return problem_; }

  private:
    PositionProblem problem_;
};

// The notation of `text`; raises PositionError (Malformed) naming the key.
PositionNotation ParsePositionNotation(std::string_view keyName, std::string_view text);

// What the definition's loader knows of the ROM when it reads notations:
// whether one is open, its PRG layout (none without an iNES header) and the
// definition's folder, where the labels files lie.
struct PositionSource {
    bool romOpen = false;
    std::optional<PrgLayout> rom;
    QString directory;
};

// Turns notations into file positions: the CPU mapping and the labels are
// made when the first notation needs them, so that a definition without any
// reads no labels file.
class PositionResolver {
  public:
    // `labels` is [General]'s Labels value, `prgBankSize` its PrgBankSize.
    PositionResolver(PositionSource source, std::string labels,
                     std::optional<std::int32_t> prgBankSize);

    bool RomOpen() const { return source_.romOpen; }

    // The file position `text` (a notation) stands for. Raises PositionError
    // naming the key, the value and the fix.
    std::int64_t FilePosition(std::string_view keyName, std::string_view text);

    // Made on first use; raise as FilePosition does.
    const CpuMapping& Mapping();
    const LabelTable& Labels();

  private:
    PositionSource source_;
    std::string labelsValue_;
    std::optional<std::int32_t> prgBankSize_;
    std::optional<CpuMapping> mapping_;
    std::optional<LabelTable> labels_;
};

} // namespace quelmo
