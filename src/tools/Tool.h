// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QString>

#include "tools/ToolEvent.h"

namespace quelmo {

class QuelmoDocument;

// A tool: takes the pointer events of the views it works in and makes
// document steps; it keeps its own state between them (the rectangle being
// dragged, the stroke). Document steps may throw QuelmoError; the caller
// shows it, and the tool is left as if the event had not come.
class Tool {
  public:
    explicit Tool(QuelmoDocument& document) : document_(document) {}
    virtual ~Tool() = default;
    Tool(const Tool&) = delete;
    Tool& operator=(const Tool&) = delete;

    virtual ToolKind Kind() const = 0;
    // The views it works in.
    virtual bool Serves(ToolView view) const = 0;
    // Whether it draws pixels of tiles: over the block, the status bar then
    // names the tile under the pointer and the blocks that use it.
    virtual bool DrawsPixels() const { return false; }
    // Whether it works now: giving a palette needs attribute bytes.
    virtual bool Ready() const { return true; }
    // Whether only its modifier puts it in charge: the tool strip's choice
    // of its kind goes to the view's other tool of that kind.
    virtual bool QuickOnly() const { return false; }

    // A press: true takes the pointer, so that the moves and the release go
    // to this tool whatever the modifiers do meanwhile (a drag).
    virtual bool Press(const ToolEvent&) { return false; }
    virtual void Move(const ToolEvent&) {}
    virtual void Release(const ToolEvent&) {}
    // Whether it still holds the pointer after a release (another button
    // came up while a drag goes on).
    virtual bool Holding() const { return false; }
    // The pointer was taken away mid-drag (another window took the mouse).
    virtual void Cancel() {}
    // The pointer left the view, or is over nothing of it: what a tool shows
    // of where it would act goes.
    virtual void Leave() {}
    // What the status bar says while this tool has the pointer; nothing: it
    // says what is under the pointer (PlaceText).
    virtual std::optional<QString> HoverText(const ToolEvent&) const { return std::nullopt; }

  protected:
    QuelmoDocument& document_;
};

} // namespace quelmo
