// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QAbstractItemView>
#include <QPersistentModelIndex>

namespace quelmo {

// A list of the first column of a flat model whose rows all have one height,
// the item delegate's height of row 0. It keeps nothing per row: a row's
// place is row x height, so a reset, the first show and every look-up cost
// the same for a million rows as for ten, where QListView lays out every row
// and QTableView's header keeps an entry per row.
//
// Home and End go to the first and the last row; Tab and Shift+Tab step down
// and up, wrapping round at the ends; Left and Right stay put.
class FixedRowListView : public QAbstractItemView {
    Q_OBJECT
  public:
    explicit FixedRowListView(QWidget* parent = nullptr);

    // The height of every row, in pixels; at least 1.
    int RowHeight() const { return rowHeight_; }

    QRect visualRect(const QModelIndex& index) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    int sizeHintForRow(int row) const override;
    // The wider of the first and the last entries: the rows share one shape.
    int sizeHintForColumn(int column) const override;
    void reset() override;
    void doItemsLayout() override;

  protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;

  private:
    int RowCount() const;
    // Rows that fit whole in the viewport, at least 1.
    int RowsPerPage() const;
    // The first row at or below contents y, which may lie past the last row.
    std::int64_t RowAtContentsY(std::int64_t y) const;
    void TakeRowHeight();
    void UpdateScrollBars();

    int rowHeight_ = 1;
    QPersistentModelIndex hover_;
};

} // namespace quelmo
