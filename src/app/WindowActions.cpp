// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/WindowActions.h"

#include <utility>

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include "app/Quelmo.h"
#include "app/WidgetHelpers.h"

namespace quelmo {

namespace {

// A menu item bound to an action shows its caption, shortcut and enabled
// state; the shortcut itself belongs to the action alone.
QAction* BindItem(QMenu* menu, const char* name, QAction* action) {
    QAction* item = menu->addAction(QString());
    item->setObjectName(Text(name));
    auto sync = [item, action] {
        // Only the text after the tab carries the keys, as in "Undo", tab, "Ctrl+Z": QMenu draws
        // that part in its shortcut column. Given a shortcut of its own, the item would compete
        // with the action for the same keys, and Qt would report them as ambiguous instead of
        // triggering either.
        const QString keys = action->shortcut().toString(QKeySequence::NativeText);
        item->setText(keys.isEmpty() ? action->text() : action->text() + u'\t' + keys);
        item->setEnabled(action->isEnabled());
    };
    // Run once by hand, since changed only reports what happens from now on.
    sync();
    // With the item as the connection's context, Qt drops the connection when either object is
    // destroyed, so sync is not left with a dangling pointer.
    QObject::connect(action, &QAction::changed, item, sync);
    QObject::connect(item, &QAction::triggered, action, &QAction::trigger);
    return item;
}

} // namespace

void WindowActions::Build(TfrmQuelmo& window, std::vector<ActionRow> table) {
    QMenuBar* bar = window.menuBar();
    for (ActionRow& declared : table) {
        Row row{std::move(declared)};
        // s refers to the local row, which is moved into rows_ at the end of the pass. Nothing
        // that outlives the pass may hold it, which is why the lambdas below copy the functions
        // they run.
        const ActionRow& s = row.declared;
        QMenu* menu = s.menu ? menus_.value(Text(s.menu)) : nullptr;
        Q_ASSERT(!s.menu || menu); // a menu's row comes before its items
        switch (s.kind) {
        case ActionRow::Kind::Menu: {
            QMenu* made = menu ? menu->addMenu(Text(s.text)) : bar->addMenu(Text(s.text));
            made->setObjectName(Text(s.name));
            menus_.insert(made->objectName(), made);
            // The menu's own action lets Update show, hide or enable a whole menu through the same
            // calls as a command.
            row.action = made->menuAction();
            break;
        }
        case ActionRow::Kind::Separator:
            // A separator row has to name a menu, as menu is used here without a test. The row is
            // kept for its visible rule but not entered in actions_, so Action() does not find it.
            row.action = menu->addSeparator();
            if (s.name)
                row.action->setObjectName(Text(s.name));
            break;
        case ActionRow::Kind::Action: {
            QAction* action = s.source ? s.source(window) : new QAction(&window);
            action->setObjectName(Text(s.name));
            if (s.text)
                action->setText(Text(s.text));
            if (s.keys)
                action->setShortcuts(
                    QKeySequence::listFromString(Text(s.keys), QKeySequence::PortableText));
            // Or-ed, so that an action its source made checkable stays so when the row does not
            // say it.
            action->setCheckable(action->isCheckable() || s.checkable);
            // A tip with a tipShown rule is left to Update, which sets and clears it.
            if (s.tip && !s.tipShown) {
                action->setStatusTip(Text(s.tip));
                if (s.toolTip)
                    action->setToolTip(Text(s.tip));
            }
            // Shortcuts work whichever control has the focus.
            if (!action->shortcuts().isEmpty())
                window.addAction(action);
            // With an item name the menu gets the bound item in place of the action, and Action()
            // finds both, each under its own name.
            if (menu && s.item) {
                row.item = BindItem(menu, s.item, action);
                actions_.insert(row.item->objectName(), row.item);
            } else if (menu)
                menu->addAction(action);
            if (s.execute)
                QObject::connect(action, &QAction::triggered, &window,
                                 [&window, run = s.execute] { run(window); });
            if (s.toggle)
                QObject::connect(action, &QAction::triggered, &window,
                                 [&window, run = s.toggle](bool checked) { run(window, checked); });
            Q_ASSERT(!actions_.contains(action->objectName())); // one row per name
            actions_.insert(action->objectName(), action);
            row.action = action;
            break;
        }
        }
        rows_.push_back(std::move(row));
    }
}

// Enabling or disabling an action emits its changed signal, which runs the sync made in BindItem,
// so bound items follow without being touched here.
void WindowActions::Update(const ActionState& state) const {
    for (const Row& row : rows_) {
        const ActionRow& s = row.declared;
        if (s.visible)
            row.action->setVisible(s.visible(state));
        if (s.enabled)
            row.action->setEnabled(s.enabled(state));
        // An empty optional leaves the tick alone. setChecked emits toggled but not triggered, so
        // setting a tick here does not run the row's execute or toggle.
        if (s.checked)
            if (const std::optional<bool> checked = s.checked(state))
                row.action->setChecked(*checked);
        if (s.tipShown)
            row.action->setStatusTip(s.tipShown(state) ? Text(s.tip) : QString());
    }
}

// WhileEnabled rows are judged by their action's state at the moment of the call, so a list taken
// before an Update may be out of date after it.
QList<QKeySequence> WindowActions::KeysOverBoxes() const {
    QList<QKeySequence> keys;
    for (const Row& row : rows_)
        if (row.declared.overBoxes == OverBoxes::Always ||
            (row.declared.overBoxes == OverBoxes::WhileEnabled && row.action->isEnabled()))
            keys.append(row.action->shortcuts());
    return keys;
}

} // namespace quelmo
