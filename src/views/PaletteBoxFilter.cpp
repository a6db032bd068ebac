// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/PaletteBoxFilter.h"

#include <QKeyEvent>
#include <QLineEdit>

namespace quelmo {

// Screens the keys of watched line edits before the boxes see them. A shortcut override is
// compared with the window's shortcuts, and a key press whose character IsPaletteBoxChar refuses
// is swallowed. Returning true ends an event here, false hands it on to the box.
bool IsPaletteBoxChar(QChar c) {
    const char16_t u = c.unicode();
    return u == 8 || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'F') || (u >= 'a' && u <= 'f');
}

PaletteBoxFilter::PaletteBoxFilter(std::function<QList<QKeySequence>()> windowShortcuts,
                                   QObject* parent)
    : QObject(parent), windowShortcuts_(std::move(windowShortcuts)) {}

void PaletteBoxFilter::Watch(QLineEdit* box) {
    box->installEventFilter(this);
}

namespace {

// Keys that move focus or edit without typing a character.
bool TypesNoCharacter(const QKeyEvent* key) {
    switch (key->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return true;
    default:
        // Arrows and bare modifiers carry no text; catching them here also means at(0) in
        // eventFilter has a character to read.
        return key->text().isEmpty();
    }
}

} // namespace

bool PaletteBoxFilter::eventFilter(QObject* watched, QEvent* event) {
    auto* box = qobject_cast<QLineEdit*>(watched);
    if (!box)
        return false;
    switch (event->type()) {
    case QEvent::ShortcutOverride: {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QKeySequence pressed(key->keyCombination());
        for (const QKeySequence& shortcut : windowShortcuts_()) {
            if (shortcut == pressed) {
                // Left ignored, the override lets Qt trigger the shortcut; returning true keeps
                // the box from claiming the key for editing.
                event->ignore();
                return true;
            }
        }
        return false;
    }
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (TypesNoCharacter(key))
            return false;
        return !IsPaletteBoxChar(key->text().at(0));
    }
    case QEvent::KeyRelease: {
        const auto* key = static_cast<QKeyEvent*>(event);
        // A held key sends repeated releases; those are not reported.
        if (!key->isAutoRepeat())
            emit KeyReleased(box);
        return false;
    }
    default:
        return false;
    }
}

} // namespace quelmo
