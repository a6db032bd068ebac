// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>

#include <QAbstractScrollArea>
#include <QColor>
#include <QDockWidget>
#include <QRect>
#include <QString>

#include "rom/RomImage.h"

namespace quelmo {

class QuelmoDocument;

// What a marked byte of the bytes view belongs to.
struct ByteMark {
    enum class Kind { BlockCell, Attribute, Palette, RoomCell };
    Kind kind = Kind::BlockCell;
    std::int32_t block = -1; // BlockCell, Attribute
    std::int32_t room = -1;  // RoomCell
    int row = 0;
    int column = 0;

    bool operator==(const ByteMark&) const = default;
};
using ByteMarks = std::map<std::int64_t, ByteMark>; // by file position

// The legend's name and the colour of a kind of mark.
QString MarkName(ByteMark::Kind kind);
QColor MarkColour(ByteMark::Kind kind);

// What the bytes view shows, without widgets: 16 bytes a row, each row's
// margin naming its first byte's file position, PRG offset and CPU address.
inline constexpr int kBytesPerRow = 16;
std::int64_t ByteRowCount(const RomImage& rom);
QString ByteRowMargin(const RomImage& rom, std::int64_t row);
QString ByteRowText(const RomImage& rom, std::int64_t row); // "00 0B 0B ..."

// The current place's bytes: the current block's cells and attribute byte,
// the current table's palettes and the current room's cells. Where they
// share a byte, the block's cells win over its attribute, the palettes and
// the room. None before editing starts.
ByteMarks MarksOf(const QuelmoDocument& document);

// A read-only hex view of the ROM image. The image is read through `rom` at
// each paint, never copied, and only the rows that show are drawn.
class BytesView : public QAbstractScrollArea {
    Q_OBJECT
  public:
    explicit BytesView(std::function<const RomImage&()> rom, QWidget* parent = nullptr);

    void SetMarks(ByteMarks marks);
    const ByteMarks& Marks() const { return marks_; }
    // The scroll range after the image changed size.
    void Refresh();
    // Scrolls so that the row holding `position` shows, near the top.
    void ScrollTo(std::int64_t position);
    std::int64_t TopRow() const;
    // The file position of the byte under a viewport pixel, or nothing.
    std::optional<std::int64_t> PositionAt(QPoint pixel) const;
    // Where the byte at `position` is drawn in the viewport; empty when its
    // row does not show.
    QRect ByteRect(std::int64_t position) const;

  signals:
    // A marked byte was clicked.
    void MarkClicked(const ByteMark& mark);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    int RowHeight() const;
    int CharWidth() const;
    int MarginWidth() const;
    int VisibleRows() const;

    std::function<const RomImage&()> rom_;
    ByteMarks marks_;
};

// View > Bytes: the bytes view with its legend, following the document's
// current block, room, level and edits.
class BytesDock : public QDockWidget {
    Q_OBJECT
  public:
    explicit BytesDock(QuelmoDocument& document, QWidget* parent = nullptr);
    BytesView* View() const { return view_; }
    // The marks anew; `scroll`: the current block's first byte comes into view.
    void ShowPlace(bool scroll);
    // Shows the panel in front, the byte at the file `position` in view.
    void ShowPosition(std::int64_t position);

  private:
    QuelmoDocument& document_;
    BytesView* view_ = nullptr;
    bool movedWhileHidden_ = true; // the place to scroll to as it shows
};

} // namespace quelmo
