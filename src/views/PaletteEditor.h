#pragma once

#include <cstdint>
#include <functional>

#include <QKeySequence>
#include <QList>
#include <QObject>
#include <QString>

#include "nes/Bitmap32.h"

class QLineEdit;

namespace quelmo {

inline constexpr int kSwatchSize = 25;

// A 25 x 25 swatch of one colour with a one-pixel black outline.
Bitmap32 ComposeSwatch(TColor32 colour);

// "$" and the byte as two upper-case hex digits: the swatch's hint.
QString PaletteHint(std::uint8_t colourNumber);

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
