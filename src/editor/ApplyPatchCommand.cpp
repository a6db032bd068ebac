// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/ApplyPatchCommand.h"

#include <string>

#include "definitions/Error.h"
#include "editor/QuelmoDocument.h"

namespace quelmo {

ApplyPatchCommand::ApplyPatchCommand(QuelmoDocument& document, std::vector<Byte> bytes,
                                     const QString& name)
    : document_(document), bytes_(std::move(bytes)) {
    setText(QStringLiteral("Apply Patch ") + name);
}

void ApplyPatchCommand::undo() {
    std::vector<std::pair<std::int64_t, std::uint8_t>> bytes;
    bytes.reserve(bytes_.size());
    for (const Byte& b : bytes_)
        bytes.emplace_back(b.position, b.before);
    document_.WriteBytes(bytes);
}

void ApplyPatchCommand::redo() {
    std::vector<std::pair<std::int64_t, std::uint8_t>> bytes;
    bytes.reserve(bytes_.size());
    for (const Byte& b : bytes_)
        bytes.emplace_back(b.position, b.after);
    document_.WriteBytes(bytes);
}

std::unique_ptr<ApplyPatchCommand> MakeApplyPatchCommand(QuelmoDocument& document, ByteSpan patch,
                                                         const QString& name) {
    document.StoreBlocks();
    const RomImage& now = document.RomData();
    const RomImage patched = ApplyPatch(patch, now);
    if (patched.size() != now.size())
        throw QuelmoError("This patch makes the ROM " + std::to_string(patched.size()) +
                          " bytes long, and Quelmo edits it at its size of " +
                          std::to_string(now.size()) +
                          " bytes; apply it with quelmo-cli patch apply, then open the result.");
    std::vector<ApplyPatchCommand::Byte> bytes;
    for (std::size_t i = 0; i < now.size(); ++i)
        if (now[i] != patched[i])
            bytes.push_back({std::int64_t(i), now[i], patched[i]});
    if (bytes.empty())
        return nullptr;
    return std::make_unique<ApplyPatchCommand>(document, std::move(bytes), name);
}

} // namespace quelmo
