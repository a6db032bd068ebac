// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <span>

#include <QToolBar>

#include "tools/ModifierTable.h"
#include "tools/ToolEvent.h"

class QAction;
class QActionGroup;

namespace quelmo {

class QuelmoDocument;
class ToolManager;

// A strip of the tools' kinds (Pick, Put, Rectangle, Palette). The one ticked
// is the tool in charge of the view the pointer was over last: the quick
// tool of the modifiers held, else the chosen one; it follows a modifier as
// it is pressed and released. A click chooses that kind in every view that
// has it. Hidden until editing starts; Palette is enabled where the table has
// attribute bytes.
class ToolPalette : public QToolBar {
    Q_OBJECT
  public:
    // A strip of `kinds` (all of them unless told): a tool in charge of
    // another kind ticks none of them.
    ToolPalette(ToolManager& tools, QuelmoDocument& document, QWidget* parent = nullptr,
                std::span<const ToolKind> kinds = kToolKinds);
    ~ToolPalette() override;

    // Null for a kind the strip does not show.
    QAction* Action(ToolKind kind) const { return actions_[std::size_t(kind)]; }
    // Ticks the tool in charge with `modifiers` held.
    void ShowInCharge(Qt::KeyboardModifiers modifiers);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    ToolManager& tools_;
    QuelmoDocument& document_;
    QActionGroup* group_ = nullptr;
    std::array<QAction*, std::size(kToolKinds)> actions_{};
    Qt::KeyboardModifiers held_;
};

} // namespace quelmo
