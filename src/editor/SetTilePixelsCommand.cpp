// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetTilePixelsCommand.h"

#include "editor/CommandIds.h"
#include "editor/QuelmoDocument.h"

namespace quelmo {

// Sets tile pixels on one level as one undo step, which grows while commands of the same stroke
// are pushed. Both directions go through Write, which makes the level current and then hands all
// pixels to the document in a single call.
SetTilePixelsCommand::SetTilePixelsCommand(QuelmoDocument& document, std::int32_t level,
                                           std::uint64_t stroke,
                                           std::vector<TilePixelChange> changes,
                                           const QString& text)
    : document_(document), level_(level), stroke_(stroke), changes_(std::move(changes)) {
    setText(text);
}

void SetTilePixelsCommand::Write(bool forward) {
    if (changes_.empty())
        return;
    // Only the level is filled in; the other members of the place keep their defaults.
    Place place;
    place.level = level_;
    document_.GoTo(place);
    std::vector<TilePixelValue> pixels;
    pixels.reserve(changes_.size());
    // Backwards on undo: a pixel drawn twice in a stroke gets its first
    // value back.
    if (forward)
        for (const TilePixelChange& change : changes_)
            pixels.push_back({change.tile, change.x, change.y, change.after});
    else
        for (auto it = changes_.rbegin(); it != changes_.rend(); ++it)
            pixels.push_back({it->tile, it->x, it->y, it->before});
    document_.SetTilePixels(pixels);
}

void SetTilePixelsCommand::undo() {
    Write(false);
}

void SetTilePixelsCommand::redo() {
    Write(true);
}

// Qt does not try to merge a command whose id is -1.
int SetTilePixelsCommand::id() const {
    return stroke_ != 0 ? int(CommandId::TileStroke) : -1;
}

// Strokes are compared along with the level, since one command holds a single level for all its
// changes. The step keeps its first text, and later pixels are appended so that undo can walk them
// newest first.
bool SetTilePixelsCommand::mergeWith(const QUndoCommand* other) {
    const auto* next = static_cast<const SetTilePixelsCommand*>(other);
    if (next->stroke_ != stroke_ || next->level_ != level_)
        return false;
    changes_.insert(changes_.end(), next->changes_.begin(), next->changes_.end());
    return true;
}

} // namespace quelmo
