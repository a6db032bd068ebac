// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ApplyPatchCommand.h"

#include <string>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"

namespace quelmo {

// Turns a patch into one undo step and plays that step in both directions. MakeApplyPatchCommand
// applies the patch to a copy of the image, compares the two and keeps the stretches that differ
// as runs. undo() and redo() then hand the old or the new side of every run to the document
// through Write. The command holds the document by reference, so the document must outlive it.
ApplyPatchCommand::ApplyPatchCommand(QuelmoDocument& document, std::vector<Run> runs,
                                     const QString& name)
    : document_(document), runs_(std::move(runs)) {
    setText(QStringLiteral("Apply Patch ") + name);
}

std::size_t ApplyPatchCommand::ChangedBytes() const {
    std::size_t count = 0;
    for (const Run& run : runs_)
        count += run.after.size();
    return count;
}

void ApplyPatchCommand::Write(bool after) {
    std::vector<QuelmoDocument::BytesAt> runs;
    runs.reserve(runs_.size());
    for (const Run& run : runs_)
        runs.push_back({run.position, after ? run.after : run.before});
    document_.SetImageBytes(runs, ImageData::Any);
}

void ApplyPatchCommand::undo() {
    Write(false);
}

void ApplyPatchCommand::redo() {
    Write(true);
}

std::unique_ptr<ApplyPatchCommand> MakeApplyPatchCommand(QuelmoDocument& document, ByteSpan patch,
                                                         const QString& name) {
    // Block edits still held in the table go into the image first, so that the comparison, and the
    // bytes undo puts back, start from them.
    document.StoreBlocks();
    const RomImage& now = document.RomData();
    const RomImage patched = ApplyPatch(patch, now);
    // The loop below uses one index for both images, which is sound only when their sizes are
    // equal.
    if (patched.size() != now.size())
        throw QuelmoError("This patch makes the ROM " + std::to_string(patched.size()) +
                          " bytes long, and Quelmo edits it at its size of " +
                          std::to_string(now.size()) +
                          " bytes; apply it with quelmo-cli patch apply, then open the result.");
    // Held as runs, so that a patch that rewrites much of a large ROM costs
    // twice the bytes it changes.
    std::vector<ApplyPatchCommand::Run> runs;
    // With 1 2 3 4 now and 1 9 8 4 patched, this gives one run at position 1, before 2 3 and after
    // 9 8.
    for (std::size_t i = 0; i < now.size();) {
        if (now[i] == patched[i]) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        while (end < now.size() && now[end] != patched[end])
            ++end;
        runs.push_back({std::int64_t(i),
                        std::vector<std::uint8_t>(now.begin() + std::ptrdiff_t(i),
                                                  now.begin() + std::ptrdiff_t(end)),
                        std::vector<std::uint8_t>(patched.begin() + std::ptrdiff_t(i),
                                                  patched.begin() + std::ptrdiff_t(end))});
        i = end;
    }
    if (runs.empty())
        return nullptr;
    return std::make_unique<ApplyPatchCommand>(document, std::move(runs), name);
}

} // namespace quelmo
