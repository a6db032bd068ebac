// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

class QLineEdit;

namespace quelmo {

// Whether a typed character may reach a palette box: backspace and hex digits.
bool IsPaletteBoxChar(QChar c);

// Sits on the four palette boxes. It drops typed characters that are not hex
// digits or backspace before the box sees them (Ctrl+V types one too, so a
// typed paste is dropped as well), lets the window's own shortcuts win over
// the box's editing keys (Ctrl+X is Exit here, not Cut), and reports each
// real key release.
class PaletteBoxFilter : public QObject {
    Q_OBJECT
  public:
    // `windowShortcuts` lists the shortcuts the window must keep.
    PaletteBoxFilter(std::function<QList<QKeySequence>()> windowShortcuts, QObject* parent);

    void Watch(QLineEdit* box);

  signals:
    void KeyReleased(QLineEdit* box);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    std::function<QList<QKeySequence>()> windowShortcuts_;
};

} // namespace quelmo
