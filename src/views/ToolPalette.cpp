// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ToolPalette.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QKeyEvent>
#include <QLayout>

#include "editor/QuelmoDocument.h"
#include "tools/ModifierTable.h"
#include "tools/ToolManager.h"

namespace quelmo {

namespace {

// What each kind does, for its tooltip.
const char* WhatItDoes(ToolKind kind) {
    switch (kind) {
    case ToolKind::Pick:
        return "Pick what is under the pointer: a tile, a block, or a pixel's colour";
    case ToolKind::Put:
        return "Put the picked tiles into the block, the current block into rooms, or draw on the "
               "tiles";
    case ToolKind::Rectangle:
        return "Drag a rectangle of tiles in the pattern table, or draw one on the tiles";
    case ToolKind::Palette:
        return "Give a cell's block (or its quarter) the current palette";
    case ToolKind::Draw:
        return "Draw on the pixels of the block's tiles, in the drawing colour";
    case ToolKind::Line:
        return "Draw a straight line on the tiles";
    case ToolKind::Fill:
        return "Fill the pixels of one colour around the pointer, within the tile";
    }
    // With no default case above, compilers can warn of a kind that has no text; a value outside
    // the list gets an empty one.
    return "";
}

// The modifier of a modifier key, or none for another key.
Qt::KeyboardModifiers ModifierOfKey(int key) {
    switch (key) {
    case Qt::Key_Control:
        return Qt::ControlModifier;
    case Qt::Key_Shift:
        return Qt::ShiftModifier;
    case Qt::Key_Alt:
        return Qt::AltModifier;
    case Qt::Key_Meta:
        return Qt::MetaModifier;
    default:
        // NoModifier is zero, so the result can be tested directly as a condition.
        return Qt::NoModifier;
    }
}

} // namespace

ToolPalette::ToolPalette(ToolManager& tools, QuelmoDocument& document, QWidget* parent,
                         std::span<const ToolKind> kinds)
    : QToolBar(parent), tools_(tools), document_(document), group_(new QActionGroup(this)) {
    setObjectName(QStringLiteral("ToolPalette"));
    setFloatable(false);
    setMovable(false);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setContentsMargins(0, 0, 0, 0);
    layout()->setContentsMargins(0, 0, 0, 0);
    layout()->setSpacing(0);
    // One ticked at most: none when the tool in charge is on another strip.
    group_->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    // Kinds not in the list keep a null entry in actions_, which code using that array has to
    // check for.
    for (const ToolKind kind : kinds) {
        const QString name = QString::fromLatin1(ToolKindName(kind));
        QString tip = QString::fromLatin1(WhatItDoes(kind));
        // A kind that is also a quick tool gets the keys that bring it up added to its tip.
        for (const QuickTool& quick : kQuickTools)
            if (quick.kind == kind)
                tip += QStringLiteral(" (or hold %1)").arg(QString::fromLatin1(quick.keys));
        QAction* action = addAction(name);
        action->setObjectName(QStringLiteral("actTool") + name);
        action->setCheckable(true);
        action->setToolTip(tip);
        action->setStatusTip(tip);
        group_->addAction(action);
        // triggered comes from a click, not from setChecked, so the ticks ShowInCharge sets do not
        // choose a tool.
        connect(action, &QAction::triggered, this, [this, kind] {
            tools_.Choose(kind);
            // Clicking the ticked action unticks it, as the group allows none ticked. This call
            // sets the tick again by the tool really in charge, which may be a quick tool while a
            // modifier is held.
            ShowInCharge(held_);
        });
        actions_[std::size_t(kind)] = action;
    }
    // Passing held_ back keeps the modifiers last seen when the tool changes.
    const auto refresh = [this] { ShowInCharge(held_); };
    connect(&tools_, &ToolManager::ChosenChanged, this, refresh);
    connect(&tools_, &ToolManager::InChargeChanged, this, refresh);
    connect(&document_, &QuelmoDocument::Changed, this, [this](const DocumentChange& change) {
        if (change.Has(DocumentChange::EditingStarted))
            show();
        // Either change can alter whether there are attribute bytes, so Palette's enabled state is
        // worked out anew.
        if (change.Has(DocumentChange::EditingStarted | DocumentChange::Level))
            ShowInCharge(held_);
    });
    // Editing may already be under way when the strip is made, so the state is read as well as
    // waited for.
    setVisible(document_.IsEditing());
    ShowInCharge(Qt::NoModifier); // the next key or mouse event tells what is held
    // A filter on the application sees events bound for its other widgets, so the tick follows the
    // modifiers wherever the focus is.
    qApp->installEventFilter(this);
}

ToolPalette::~ToolPalette() = default;

void ToolPalette::ShowInCharge(Qt::KeyboardModifiers modifiers) {
    // Stored first, because later refreshes pass held_ back in.
    held_ = modifiers;
    const ToolView view = tools_.LastView();
    if (QAction* palette = actions_[std::size_t(ToolKind::Palette)])
        palette->setEnabled(document_.HasAttributes());
    // Ticking one action unticks the previous through the group. If the tool in charge is not on
    // this strip its entry is null, and the old tick is removed: a strip of Pick and Put shows
    // none while Line is in charge.
    if (QAction* inCharge = actions_[std::size_t(tools_.KindInCharge(view, modifiers))])
        inCharge->setChecked(true);
    else if (QAction* ticked = group_->checkedAction())
        ticked->setChecked(false);
}

bool ToolPalette::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type == QEvent::KeyPress || type == QEvent::KeyRelease) {
        // The key's own modifier is added on a press and removed on a release, whatever the event
        // says: with Shift held, pressing Ctrl gives both, and releasing it leaves Shift.
        const auto* key = static_cast<const QKeyEvent*>(event);
        // Some systems give a modifier key's own modifier with its release.
        if (const Qt::KeyboardModifiers changed = ModifierOfKey(key->key()))
            ShowInCharge(type == QEvent::KeyPress ? key->modifiers() | changed
                                                  : key->modifiers() & ~changed);
    } else if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress) {
        // Mouse events correct held_ when a modifier changed while another program had the
        // keyboard. Comparing first spares a refresh on each move.
        const auto modifiers = static_cast<const QInputEvent*>(event)->modifiers();
        if (modifiers != held_)
            ShowInCharge(modifiers);
    }
    // The filter only watches; the event is handed on.
    return QToolBar::eventFilter(watched, event);
}

} // namespace quelmo
