// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <string_view>

#include <Qt>

#include "tools/ToolEvent.h"

namespace quelmo {

// The quick tools: a modifier held over a view puts that kind of tool in
// charge, the same in every view, for as long as it is held. Where the view
// has no tool of the kind (or it cannot work there now), the view's chosen
// tool acts, as without the modifier. README.md and quelmo.1 show this
// table; a test holds them to it.
struct QuickTool {
    Qt::KeyboardModifiers modifiers;
    ToolKind kind;
    std::string_view keys; // as the documents write the modifiers
};

inline constexpr QuickTool kQuickTools[] = {
    {Qt::ControlModifier, ToolKind::Pick, "Ctrl"},
    {Qt::ShiftModifier, ToolKind::Rectangle, "Shift"},
    {Qt::ControlModifier | Qt::ShiftModifier, ToolKind::Palette, "Ctrl+Shift"},
    {Qt::AltModifier, ToolKind::Put, "Alt"},
};

// The modifiers that choose a quick tool; others (the keypad's) are ignored.
inline constexpr Qt::KeyboardModifiers kToolModifiers =
    Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier;

// The quick tool of `modifiers`, or nothing (no modifier, or a combination
// the table leaves out).
constexpr std::optional<ToolKind> QuickToolOf(Qt::KeyboardModifiers modifiers) {
    const Qt::KeyboardModifiers held = modifiers & kToolModifiers;
    for (const QuickTool& quick : kQuickTools)
        if (quick.modifiers == held)
            return quick.kind;
    return std::nullopt;
}

// The name of a kind of tool, as the palette and the documents write it.
constexpr std::string_view ToolKindName(ToolKind kind) {
    switch (kind) {
    case ToolKind::Pick:
        return "Pick";
    case ToolKind::Put:
        return "Put";
    case ToolKind::Rectangle:
        return "Rectangle";
    case ToolKind::Palette:
        return "Palette";
    case ToolKind::Line:
        return "Line";
    case ToolKind::Fill:
        return "Fill";
    case ToolKind::Draw:
        return "Draw";
    }
    return {};
}

inline constexpr ToolKind kToolKinds[] = {ToolKind::Pick,    ToolKind::Put,  ToolKind::Rectangle,
                                          ToolKind::Palette, ToolKind::Draw, ToolKind::Line,
                                          ToolKind::Fill};

} // namespace quelmo
