// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <exception>
#include <stop_token>
#include <vector>

#include <QString>

#include "check/Finding.h"
#include "definitions/Definition.h"
#include "definitions/IniFile.h"
#include "rom/RomImage.h"

namespace quelmo {

// Everything the check finds in a definition used with a ROM image, under
// the codes of kFindingCodes (check/Finding.h).
// `ini` is the definition file's text and `def` the record loaded from it;
// the tables are those of `def`, the one table or every level. Findings come
// in this order: the file's sections and keys in file order, the ROM header,
// then each table in level order. No more than 100 findings of one code are
// listed; one more finding of that code then gives the number left out.
// Raises nothing for what it finds (only std::bad_alloc, and CheckStopped).
//
// The check walks at most kMaxCheckedCells cells of tables and rooms (and
// bytes of the image marked for them) in all, so that its time is bounded
// whatever the file's counts; levels are not begun past that bound, and one
// check-truncated finding then says which were left out. The rooms of
// levels laid out alike are walked once.
//
// When `stop` is requested, the check raises CheckStopped soon after: its
// result is no longer wanted.
inline constexpr std::int64_t kMaxCheckedCells = std::int64_t(1) << 28; // 256 M

struct CheckStopped : std::exception {
    const char* what() const noexcept override { return "The check was stopped."; }
};

// `directory` is the definition's folder, where its labels files lie.
[[nodiscard]] std::vector<Finding> CheckDefinition(const MemIniFile& ini, const TSADataFileStr& def,
                                                   const RomImage& rom, std::stop_token stop = {},
                                                   const QString& directory = {});

// Reads the definition file's text and checks it with `def` and `rom`.
// Raises what MemIniFile::FromFile raises.
[[nodiscard]] std::vector<Finding> CheckDefinitionFile(const QString& fileName,
                                                       const TSADataFileStr& def,
                                                       const RomImage& rom,
                                                       std::stop_token stop = {});

// The check of a definition file that does not load: its text is read
// with each malformed value taken as its key's default, so that every one
// of them is found, with the file's other sections and keys, then the ROM's
// header when there is a ROM. Its tables are not checked, as where they lie
// is not known. Raises what MemIniFile::FromFile raises, and what the load
// raises besides malformed values (counts beyond the limits).
[[nodiscard]] std::vector<Finding> CheckUnloadableDefinitionFile(const QString& fileName,
                                                                 const RomImage* rom,
                                                                 std::stop_token stop = {});

// A position key written as cpu: or label:, and the file position it
// resolved to with the ROM, or why it did not.
struct NotatedPosition {
    std::string section;
    std::string key;
    std::string value;
    int line = 0;
    std::optional<std::int32_t> level;
    std::optional<std::int64_t> position;
    std::optional<PositionProblem> problem;
    std::string message; // when it did not resolve
};

// Every position key of the sections that count written as cpu: or label:,
// in file order, resolved as the loader resolves them with `rom` and the
// labels files in `directory`.
[[nodiscard]] std::vector<NotatedPosition> NotatedPositions(const MemIniFile& ini,
                                                            const TSADataFileStr& def,
                                                            const QString& directory,
                                                            const RomImage& rom);

struct FindingCounts {
    int errors = 0;
    int warnings = 0;
};

[[nodiscard]] FindingCounts CountFindings(const std::vector<Finding>& findings);

// "1 error, 2 warnings", "no findings", "3 errors".
std::string FindingCountText(FindingCounts counts);

} // namespace quelmo
