// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QHash>
#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QMainWindow;
class QMenu;

namespace quelmo {

class TfrmQuelmo;

// What the window's commands are enabled, shown and ticked by: the
// document's state as the window sees it.
struct ActionState {
    bool romOpen = false;
    bool editing = false;
    bool unloadedDefinition = false; // a definition failed to open: Check Definition checks it
    bool roomsInDefinition = false;  // the room commands show
    bool hasRooms = false;           // ... and the current table has rooms
    bool gamePalettes = false;
    bool attributes = false;
    bool quadrants = false; // attributes by quarter of a block
    int blockRows = 0;
    int blockColumns = 0;
    int currentPalette = 0;
    bool tilesFocus = false;    // the tiles' panel has the keyboard
    bool tileSelection = false; // ... and tiles are selected in it
};

// Whether a command's keys are the window's even in a palette box, over the
// box's own editing keys.
enum class OverBoxes { No, WhileEnabled, Always };

// One row of the window's table of commands (WindowActionTable.cpp): its
// action, the menu it is in, and when it is enabled, shown and ticked.
struct ActionRow {
    enum class Kind { Action, Separator, Menu };
    Kind kind = Kind::Action;
    const char* name = nullptr; // the object name; none for most separators
    const char* text = nullptr; // none: the text its source gives it
    // Portable text, "; " between sequences: "Ctrl+Shift+Z; Ctrl+Y".
    const char* keys = nullptr;
    // The menu it goes to the end of, as the rows come; a menu without one
    // is the menu bar's. An action without one is the window's alone.
    const char* menu = nullptr;
    // The item in the menu is one of its own, named so, which shows the
    // action's text, shortcut and enabled state and triggers it.
    const char* item = nullptr;
    bool checkable = false;
    const char* tip = nullptr; // the status tip
    bool toolTip = false;      // the tip is the tooltip too
    OverBoxes overBoxes = OverBoxes::No;
    // An action made elsewhere (the undo stack's, a panel's), which the row
    // names, places and connects; none makes one.
    std::function<QAction*(TfrmQuelmo&)> source = {};
    std::function<void(TfrmQuelmo&)> execute = {};
    std::function<void(TfrmQuelmo&, bool checked)> toggle = {}; // as execute, with the new state
    // Each rule left out leaves the state alone: its source's, or as made
    // (enabled, shown, unticked).
    std::function<bool(const ActionState&)> enabled = {};
    std::function<bool(const ActionState&)> visible = {};
    std::function<bool(const ActionState&)> tipShown = {}; // the tip only while this holds
    // Ticked or not; none leaves it as the user set it.
    std::function<std::optional<bool>(const ActionState&)> checked = {};
};

// The window's actions and menus, made from its table, and their states.
class WindowActions {
  public:
    // Makes the rows' actions and menus, in the window and its menu bar.
    void Build(TfrmQuelmo& window, std::vector<ActionRow> table);
    // Every row's rules, applied.
    void Update(const ActionState& state) const;
    QAction* Action(const QString& name) const { return actions_.value(name); }
    QMenu* Menu(const QString& name) const { return menus_.value(name); }
    // The keys of the rows that win over a palette box's.
    QList<QKeySequence> KeysOverBoxes() const;

  private:
    struct Row {
        ActionRow declared;
        QAction* action = nullptr; // a menu's own action for a menu
        QAction* item = nullptr;   // the menu item bound to it, if any
    };
    std::vector<Row> rows_;
    QHash<QString, QAction*> actions_;
    QHash<QString, QMenu*> menus_;
};

} // namespace quelmo
