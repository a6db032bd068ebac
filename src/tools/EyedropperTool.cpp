// SPDX-License-Identifier: GPL-3.0-or-later
#include "tools/EyedropperTool.h"

#include "editor/QuelmoDocument.h"

namespace quelmo {

// Hands the pressed pixel's value to setColour_ when the document has one, and returns false
// whether or not a colour was taken.
bool EyedropperTool::Press(const ToolEvent& event) {
    if (event.button != Qt::LeftButton || event.tile < 0 || !document_.IsEditing())
        return false;
    if (const auto value = document_.TilePixelAt(event.tile, event.pixel.x(), event.pixel.y()))
        setColour_(*value);
    return false;
}

} // namespace quelmo
