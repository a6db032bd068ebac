// SPDX-License-Identifier: GPL-3.0-or-later
#include "check/CheckSupport.h"
#include "check/DefinitionCheck.h"
#include "definitions/TextIndex.h"
#include "rom/INesHeader.h"

namespace quelmo {

// Finds the definition's values written in position notation, resolves them to positions in the
// ROM file and reports those that fail. NotatedPositions collects one record per such value,
// holding either a position or a problem, and CheckPositions turns the problems into findings.
// Afterwards it asks a second resolver which lines of the labels files were skipped. Failures
// arrive as PositionError exceptions and are caught per value, so one bad value does not hide the
// next.
std::vector<NotatedPosition> NotatedPositions(const MemIniFile& ini, const TSADataFileStr& def,
                                              const QString& directory, const RomImage& rom) {
    std::vector<NotatedPosition> found;
    PositionResolver resolver(PositionSource{true, PrgLayoutOf(rom), directory}, def.Labels,
                              def.PrgBankSize);
    for (std::size_t i = 0; i < ini.SectionCount(); ++i) {
        const IniSectionView section = ini.SectionAt(i);
        // Of several sections with the same name, only the one CountingSection picks is read;
        // entries in the others give no record.
        if (ini.CountingSection(section.name) != i)
            continue;
        std::optional<KeyPlace> place;
        std::optional<std::int32_t> level;
        if (SameTextIgnoringCase(section.name, kGeneralSection)) {
            // Without levels the general section also holds the table's own keys, hence the
            // separate place.
            place = def.NumberOfLevels == 0 ? KeyPlace::OneTable : KeyPlace::General;
        } else if (const auto n = NumberAfter(kLevelSectionPrefix, section.name);
                   n && *n < def.NumberOfLevels) {
            // Levels count from 0: with NumberOfLevels 3, sections 0 to 2 pass, while section 3
            // gets no place and is skipped.
            place = KeyPlace::Level;
            level = std::int32_t(*n);
        }
        if (!place)
            continue;
        for (std::size_t e = section.firstEntry; e < section.endEntry; ++e) {
            const IniEntryView entry = ini.EntryAt(e);
            if (!IsPositionNotation(entry.value))
                continue;
            // In a one-table definition a key may belong to the table or to the general settings,
            // so a failed first lookup is followed by a second.
            auto key = FindDefinitionKey(entry.key, *place);
            if (!key && *place == KeyPlace::OneTable)
                key = FindDefinitionKey(entry.key, KeyPlace::General);
            // Text that looks like notation is ignored under an unknown key or under one that does
            // not take a position.
            if (!key || !key->key->position)
                continue;
            NotatedPosition notated;
            // The names and the value are copied into strings, so the records do not depend on the
            // ini file's text staying alive.
            notated.section = std::string(section.name);
            notated.key = std::string(entry.key);
            notated.value = std::string(entry.value);
            notated.line = entry.line;
            notated.level = level;
            // When FilePosition throws, the assignment never happens, so position keeps its
            // initial value and problem is set instead. The record is added in both cases.
            try {
                notated.position = resolver.FilePosition(entry.key, entry.value);
            } catch (const PositionError& error) {
                notated.problem = error.Problem();
                notated.message = ShownErrorText(error.what());
            }
            found.push_back(std::move(notated));
        }
    }
    return found;
}

namespace {

FindingCode CodeOf(PositionProblem problem) {
    switch (problem) {
    case PositionProblem::Malformed:
        return FindingCode::MalformedValue;
    case PositionProblem::UnknownLabel:
        return FindingCode::UnknownLabel;
    case PositionProblem::OutsidePrg:
        return FindingCode::AddressOutsidePrg;
    case PositionProblem::Ambiguous:
        return FindingCode::AmbiguousAddress;
    case PositionProblem::NoMapping:
        return FindingCode::NoCpuMapping;
    case PositionProblem::Labels:
        return FindingCode::LabelsFile;
    }
    // Reached only by a value outside the listed cases; with no default label, a compiler can
    // still warn when an enumerator is left out of the switch.
    return FindingCode::MalformedValue;
}

} // namespace

void CheckPositions(const MemIniFile& ini, const TSADataFileStr& def, const QString& directory,
                    const RomImage& rom, FindingList& out) {
    const std::vector<NotatedPosition> notated = NotatedPositions(ini, def, directory, rom);
    // Also skips the labels report below: with no value in notation, skipped label lines are not
    // mentioned.
    if (notated.empty())
        return;
    for (const NotatedPosition& one : notated) {
        if (one.problem)
            out.Add(CodeOf(*one.problem), one.level,
                    FindingPlace{one.section, one.key, one.line, std::nullopt}, one.message);
    }
    // Lines of the labels files that were skipped, once the files were read.
    if (def.Labels.empty())
        return;
    // The resolver used by NotatedPositions was local to it, so the labels are asked for again
    // here and the same PositionError can be raised again.
    PositionResolver resolver(PositionSource{true, PrgLayoutOf(rom), directory}, def.Labels,
                              def.PrgBankSize);
    try {
        const LabelTable& labels = resolver.Labels();
        if (labels.SkippedCount() > 0) {
            std::string lines;
            for (const std::string& line : labels.SkippedLines())
                lines += (lines.empty() ? "" : ", ") + line;
            // The count can be larger than the list of lines: 12 skipped with 5 listed ends in
            // "and 7 more".
            if (labels.SkippedCount() > std::int64_t(labels.SkippedLines().size()))
                lines += " and " +
                         std::to_string(labels.SkippedCount() -
                                        std::int64_t(labels.SkippedLines().size())) +
                         " more";
            // Labels files serve the whole definition, so this finding carries no level and an
            // empty place.
            out.Add(FindingCode::LabelLinesSkipped, std::nullopt, FindingPlace{},
                    std::to_string(labels.SkippedCount()) +
                        " lines of the labels files are no label and were skipped: " + lines +
                        ". Labels reads ld65 -Ln files (al 00AB41 .name), FCEUX .nl and Mesen "
                        ".mlb files.");
        }
    } catch (const PositionError&) {
        // Already found with the position that needed the file.
    }
}

} // namespace quelmo
