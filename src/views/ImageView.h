// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>

#include <QImage>
#include <QRect>
#include <QWidget>

#include "nes/Bitmap32.h"
#include "render/QtImage.h"

namespace quelmo {

// Shows its own copy of a 32-bit bitmap at the top left, either enlarged by
// an integer factor or stretched over the whole widget, always with
// nearest-neighbour scaling. Reports every mouse-button press and release
// with the position in its own pixels; Qt keeps the mouse on the widget where
// a button went down, so releases outside the widget are reported too.
class ImageView : public QWidget {
    Q_OBJECT
  public:
    enum class ScaleMode { Scale, Stretch };

    explicit ImageView(QWidget* parent = nullptr);

    void SetScaleMode(ScaleMode mode);
    void SetScale(int scale);

    // Takes a copy of the pixels; alpha is ignored, every pixel shows opaque.
    void SetBitmap(const Bitmap32& bitmap);
    void Clear();

    const QImage& Image() const { return image_; }

    // A cursor around a rectangle of the bitmap's pixels, drawn over the
    // picture only while the view has the focus and the keyboard is in use
    // there ("focus visible"): after Tab brought the focus, or once
    // ShowCursorForKeys() says a key was used. A click takes the focus
    // without drawing it, and losing the focus hides it. It is no part of
    // Image().
    void SetCursorRect(std::optional<QRect> pixels);
    std::optional<QRect> CursorRect() const { return cursor_; }
    bool CursorShown() const { return cursor_ && hasFocus() && keyboardFocus_; }
    void ShowCursorForKeys();

  signals:
    void MouseReleased(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers);
    void MousePressed(Qt::MouseButton button, int x, int y, Qt::KeyboardModifiers modifiers);
    // A key pressed while the view has the focus; a receiver that uses it
    // accepts the event, else it goes on as usual (Tab, the window's keys).
    void KeyPressed(QKeyEvent* event);
    // The pointer moved over the view (no button needed), and left it.
    void MouseMoved(int x, int y);
    void MouseLeft();

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

  private:
    QImage image_;
    ScaleMode mode_ = ScaleMode::Scale;
    int scale_ = 1;
    std::optional<QRect> cursor_;
    bool keyboardFocus_ = false; // the focus came, or was used, by the keyboard
};

} // namespace quelmo
