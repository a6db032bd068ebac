// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/ImageView.h"

#include <cmath>
#include <utility>

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace quelmo {

// Paints one stored picture with nearest-neighbour scaling and turns mouse and key events into
// signals, with positions in whole widget pixels. The setters store state and call update();
// paintEvent() then reads it all, so several changes before the next paint cost one repaint. The
// mouse press, the focus events and ShowCursorForKeys() share keyboardFocus_, which helps decide
// whether the cursor rectangle is drawn over the picture.
ImageView::ImageView(QWidget* parent) : QWidget(parent) {
    setMouseTracking(true); // hover reports need moves without a button
}

void ImageView::SetScaleMode(ScaleMode mode) {
    mode_ = mode;
    update();
}

void ImageView::SetScale(int scale) {
    scale_ = scale;
    update();
}

void ImageView::SetBitmap(const Bitmap32& bitmap) {
    image_ = ToQImage(bitmap);
    update();
}

void ImageView::Clear() {
    image_ = QImage();
    update();
}

void ImageView::paintEvent(QPaintEvent*) {
    if (image_.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect target = mode_ == ScaleMode::Stretch
                             ? rect()
                             : QRect(0, 0, image_.width() * scale_, image_.height() * scale_);
    painter.drawImage(target, image_);
    if (!CursorShown())
        return;
    // Two outlines, white around black, show on light and dark tiles alike.
    const double sx = double(target.width()) / image_.width();
    // The cursor is kept in bitmap pixels and scaled as the picture is: at scale 3, a 16 x 16
    // rectangle at 16,0 is drawn 48 x 48 at 48,0. Stretch can give fractional results, which int()
    // cuts down.
    const double sy = double(target.height()) / image_.height();
    const QRect around(int(cursor_->x() * sx), int(cursor_->y() * sy), int(cursor_->width() * sx),
                       int(cursor_->height() * sy));
    painter.setPen(Qt::white);
    // With a one-pixel pen drawRect() covers one pixel more than the width and height it is given,
    // hence the -1: a 48-pixel cursor gets white on pixels 0 and 47 and black on 1 and 46.
    painter.drawRect(around.adjusted(0, 0, -1, -1));
    painter.setPen(Qt::black);
    painter.drawRect(around.adjusted(1, 1, -2, -2));
}

void ImageView::SetCursorRect(std::optional<QRect> pixels) {
    cursor_ = pixels;
    update();
}

void ImageView::ShowCursorForKeys() {
    if (std::exchange(keyboardFocus_, true))
        return;
    update();
}

void ImageView::mouseReleaseEvent(QMouseEvent* event) {
    // Whole view pixels: floor, so a release just left of the view is -1, not 0.
    const QPointF pos = event->position();
    emit MouseReleased(event->button(), int(std::floor(pos.x())), int(std::floor(pos.y())),
                       event->modifiers());
    event->accept();
}

void ImageView::mousePressEvent(QMouseEvent* event) {
    if (std::exchange(keyboardFocus_, false))
        update(); // the mouse is in use now
    const QPointF pos = event->position();
    emit MousePressed(event->button(), int(std::floor(pos.x())), int(std::floor(pos.y())),
                      event->modifiers());
    event->accept();
}

void ImageView::keyPressEvent(QKeyEvent* event) {
    // Key events arrive accepted, so the flag is cleared first; after the signal it tells whether
    // a receiver took the key. Receivers must therefore run during the emit, not queued.
    event->ignore();
    emit KeyPressed(event);
    if (!event->isAccepted())
        QWidget::keyPressEvent(event);
}

void ImageView::focusInEvent(QFocusEvent* event) {
    // Back from a menu or another window, the cursor is as it was left.
    const Qt::FocusReason reason = event->reason();
    if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
        reason == Qt::ShortcutFocusReason)
        keyboardFocus_ = true;
    else if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
        keyboardFocus_ = false;
    update();
    QWidget::focusInEvent(event);
}

void ImageView::focusOutEvent(QFocusEvent* event) {
    // Popups and window switches leave the flag alone here and in focusInEvent(), so it survives
    // the round trip; other reasons clear it.
    if (event->reason() != Qt::PopupFocusReason && event->reason() != Qt::ActiveWindowFocusReason)
        keyboardFocus_ = false;
    update();
    QWidget::focusOutEvent(event);
}

void ImageView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF pos = event->position();
    emit MouseMoved(int(std::floor(pos.x())), int(std::floor(pos.y())));
    QWidget::mouseMoveEvent(event);
}

void ImageView::leaveEvent(QEvent* event) {
    emit MouseLeft();
    QWidget::leaveEvent(event);
}

} // namespace quelmo
