// SPDX-License-Identifier: GPL-3.0-or-later
#include "editor/SetBlockAttributeCommand.h"

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Undo step that swaps a block's attribute byte between two stored values. Building it writes
// nothing to the document: pushing it on a QUndoStack calls redo, which makes the first write.
SetBlockAttributeCommand::SetBlockAttributeCommand(QuelmoDocument& document, std::int32_t level,
                                                   std::int32_t block, std::uint8_t oldAttribute,
                                                   std::uint8_t newAttribute, int palette)
    : document_(document), level_(level), block_(block), oldAttribute_(oldAttribute),
      newAttribute_(newAttribute) {
    // The palette number only serves this text; undo and redo work from the stored bytes.
    setText(QStringLiteral("Give Palette %1").arg(palette));
}

void SetBlockAttributeCommand::undo() {
    document_.WriteAttribute(level_, block_, oldAttribute_);
}

void SetBlockAttributeCommand::redo() {
    document_.WriteAttribute(level_, block_, newAttribute_);
}

} // namespace quelmo
