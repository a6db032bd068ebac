// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FixedRowListView.h"

#include <algorithm>
#include <limits>

#include <QAccessible>
#include <QEvent>
#include <QHoverEvent>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyleOptionViewItem>

#include "views/FixedRowListAccessible.h"

namespace quelmo {

namespace {

// Lays out, scrolls, selects and paints a list purely by arithmetic on one row height. Row
// positions are contents coordinates, row times rowHeight_; subtracting verticalOffset() gives
// viewport coordinates, and adding it leads back from a mouse or paint position to a row. The
// products are computed in 64 bits and clamped or limited to the visible part before they become
// int. TakeRowHeight has to run before the scroll ranges are set, since both the ranges and the
// offset derive from rowHeight_.
int ClampToInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(),
                                        std::numeric_limits<int>::max()));
}

// Rounds down for negative values too, where plain division rounds towards zero: FloorDiv(-1, 20)
// is -1, not 0, so a point just above the contents is not taken for row 0. b must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    const std::int64_t q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// Rounds up through the negated floor: CeilDiv(41, 20) is -FloorDiv(-41, 20) = 3.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b) {
    return -FloorDiv(-a, b);
}

} // namespace

FixedRowListView::FixedRowListView(QWidget* parent) : QAbstractItemView(parent) {
    // A provisional height until a model with rows gives the real one. It is kept at 1 or more
    // because it is used as a divisor.
    rowHeight_ = std::max(1, fontMetrics().height());
    // As the one-column table this replaces: Tab steps through the rows.
    setTabKeyNavigation(true);
    // Assistive tools read the rows as a list's items.
    static const bool accessible = [] {
        // Runs once per process, when the first view is made. The one factory serves all views, as
        // Create answers null for objects of other types.
        QAccessible::installFactory(&FixedRowListAccessible::Create);
        return true;
    }();
    Q_UNUSED(accessible);
}

int FixedRowListView::RowCount() const {
    // Without a model the count is 0, and callers rely on that check before they use model().
    return model() ? model()->rowCount(rootIndex()) : 0;
}

int FixedRowListView::RowsPerPage() const {
    // A partly shown row does not count: a viewport of 110 pixels with rows of 20 holds 5. The
    // minimum of 1 keeps the page keys moving in a very low viewport.
    return std::max(1, viewport()->height() / rowHeight_);
}

std::int64_t FixedRowListView::RowAtContentsY(std::int64_t y) const {
    // The result is not limited to existing rows: it may be negative or past the end, so callers
    // clamp or check it.
    return FloorDiv(y, rowHeight_);
}

void FixedRowListView::TakeRowHeight() {
    // An empty model, or a size hint without a positive height, leaves the former height in place,
    // so rowHeight_ never drops below 1.
    if (RowCount() <= 0)
        return;
    const int height = sizeHintForIndex(model()->index(0, 0, rootIndex())).height();
    if (height > 0)
        rowHeight_ = height;
}

QRect FixedRowListView::visualRect(const QModelIndex& index) const {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() ||
        index.column() != 0)
        return {};
    // Widened before multiplying, since row 200000000 at 20 pixels lies at 4000000000, beyond an
    // int. Clamping then leaves such a row far outside the viewport instead of wrapping it into
    // view.
    const std::int64_t top = std::int64_t(index.row()) * rowHeight_ - verticalOffset();
    return QRect(-horizontalOffset(), ClampToInt(top), viewport()->width(), rowHeight_);
}

void FixedRowListView::scrollTo(const QModelIndex& index, ScrollHint hint) {
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex())
        return;
    // The range may wait for a delayed layout; the place must not.
    UpdateScrollBars();
    const std::int64_t h = rowHeight_;
    const std::int64_t top = index.row() * h;
    const std::int64_t page = viewport()->height();
    const std::int64_t offset = verticalOffset();
    std::int64_t wanted = offset; // contents y of the viewport's top
    switch (hint) {
    case EnsureVisible:
        // Moves no further than needed: a row above the view goes to its top, one cut off below
        // goes to its bottom, and one already whole in view leaves the offset alone.
        if (top < offset)
            wanted = top;
        else if (top + h > offset + page)
            wanted = top + h - page;
        break;
    case PositionAtTop:
        wanted = top;
        break;
    case PositionAtBottom:
        wanted = top + h - page;
        break;
    case PositionAtCenter:
        // Half the space left over goes above the row: (110 - 20) / 2 = 45 pixels for a page of
        // 110 and rows of 20.
        wanted = top - (page - h) / 2;
        break;
    }
    if (wanted == offset)
        return;
    // Scrolling by rows, round towards the row so that it shows whole.
    const std::int64_t value = verticalScrollMode() == ScrollPerPixel ? wanted
                               : wanted > offset                      ? CeilDiv(wanted, h)
                                                                      : FloorDiv(wanted, h);
    // The scroll bar limits the value to its range, so a wanted place before the start or past the
    // end stops at that end.
    verticalScrollBar()->setValue(ClampToInt(value));
}

QModelIndex FixedRowListView::indexAt(const QPoint& point) const {
    if (point.x() < 0 || point.x() >= viewport()->width())
        return {};
    // y is not checked against the viewport, so a point above or below it gives the row that would
    // lie there, if there is one.
    const std::int64_t row = RowAtContentsY(std::int64_t(point.y()) + verticalOffset());
    if (row < 0 || row >= RowCount())
        return {};
    return model()->index(int(row), 0, rootIndex());
}

int FixedRowListView::sizeHintForRow(int row) const {
    return row >= 0 && row < RowCount() ? rowHeight_ : -1;
}

int FixedRowListView::sizeHintForColumn(int column) const {
    const int rows = RowCount();
    if (column != 0 || rows <= 0)
        return -1;
    return std::max(sizeHintForIndex(model()->index(0, 0, rootIndex())).width(),
                    sizeHintForIndex(model()->index(rows - 1, 0, rootIndex())).width());
}

void FixedRowListView::reset() {
    QAbstractItemView::reset();
    hover_ = QPersistentModelIndex();
    // The height comes first, because updateGeometries computes the scroll range from it.
    TakeRowHeight();
    updateGeometries();
    viewport()->update();
}

void FixedRowListView::doItemsLayout() {
    // Fonts, styles and models change here; the row height follows them.
    TakeRowHeight();
    QAbstractItemView::doItemsLayout();
}

QModelIndex FixedRowListView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers) {
    const int rows = RowCount();
    if (rows <= 0)
        return {};
    const int last = rows - 1;
    const QModelIndex current = currentIndex();
    // With no current row, End starts at the last row and the other actions start at the first.
    if (!current.isValid() || current.parent() != rootIndex())
        return model()->index(cursorAction == MoveEnd ? last : 0, 0, rootIndex());
    const int row = current.row();
    int to = row;
    switch (cursorAction) {
    case MoveUp:
        to = row - 1;
        break;
    case MoveDown:
        to = row + 1;
        break;
    case MovePrevious:
        // Only the previous and next actions wrap round; the others may overshoot and are clamped
        // at the end. Page Up from row 3 with 5 rows a page gives -2, which becomes row 0.
        to = row == 0 ? last : row - 1;
        break;
    case MoveNext:
        to = row == last ? 0 : row + 1;
        break;
    case MovePageUp:
        to = row - RowsPerPage();
        break;
    case MovePageDown:
        to = row + RowsPerPage();
        break;
    case MoveHome:
        to = 0;
        break;
    case MoveEnd:
        to = last;
        break;
    case MoveLeft:
    case MoveRight:
        break;
    }
    return model()->index(std::clamp(to, 0, last), 0, rootIndex());
}

int FixedRowListView::horizontalOffset() const {
    return 0;
}

int FixedRowListView::verticalOffset() const {
    // The bar counts pixels or whole rows depending on the scroll mode, and callers want pixels:
    // value 3 with rows of 20 is 60 when scrolling by rows.
    const int value = verticalScrollBar()->value();
    return verticalScrollMode() == ScrollPerPixel ? value
                                                  : ClampToInt(std::int64_t(value) * rowHeight_);
}

bool FixedRowListView::isIndexHidden(const QModelIndex&) const {
    return false;
}

void FixedRowListView::setSelection(const QRect& rect,
                                    QItemSelectionModel::SelectionFlags command) {
    if (!selectionModel())
        return;
    // A rectangle dragged upwards or leftwards may have its corners swapped, so it is put in order
    // before its top and bottom are read.
    const QRect area = rect.normalized();
    const std::int64_t first =
        std::max<std::int64_t>(0, RowAtContentsY(std::int64_t(area.top()) + verticalOffset()));
    const std::int64_t last = std::min<std::int64_t>(
        RowCount() - 1, RowAtContentsY(std::int64_t(area.bottom()) + verticalOffset()));
    QItemSelection selection;
    // When the area touches no row, the selection stays empty but is still passed on, so that a
    // command that clears takes effect. Otherwise one range covers all the rows, however many.
    if (first <= last)
        selection.select(model()->index(int(first), 0, rootIndex()),
                         model()->index(int(last), 0, rootIndex()));
    selectionModel()->select(selection, command);
}

QRegion FixedRowListView::visualRegionForSelection(const QItemSelection& selection) const {
    QRegion region;
    const std::int64_t offset = verticalOffset();
    // Only the part in view: a selected range may span far more pixels than an int holds.
    const std::int64_t shownFirst = RowAtContentsY(offset);
    const std::int64_t shownLast = RowAtContentsY(offset + viewport()->height());
    for (const QItemSelectionRange& range : selection) {
        // Only column 0 is shown, so ranges that miss it or belong to another parent have no
        // region.
        if (range.parent() != rootIndex() || range.left() > 0 || range.right() < 0)
            continue;
        const std::int64_t first = std::max<std::int64_t>(range.top(), shownFirst);
        const std::int64_t last = std::min<std::int64_t>(range.bottom(), shownLast);
        if (first > last)
            continue;
        region += QRect(0, int(first * rowHeight_ - offset), viewport()->width(),
                        int((last - first + 1) * rowHeight_));
    }
    return region;
}

void FixedRowListView::UpdateScrollBars() {
    const std::int64_t rows = RowCount();
    QScrollBar* bar = verticalScrollBar();
    // For 10 rows of 20 pixels in a viewport of 110, the range is 0 to 200 - 110 = 90 by pixels,
    // or 0 to 10 - 5 = 5 by rows. Contents that fit give 0 to 0.
    if (verticalScrollMode() == ScrollPerPixel) {
        const int page = viewport()->height();
        bar->setSingleStep(rowHeight_);
        bar->setPageStep(page);
        bar->setRange(0, ClampToInt(std::max<std::int64_t>(0, rows * rowHeight_ - page)));
    } else {
        const int page = RowsPerPage();
        bar->setSingleStep(1);
        bar->setPageStep(page);
        bar->setRange(0, ClampToInt(std::max<std::int64_t>(0, rows - page)));
    }
    horizontalScrollBar()->setRange(0, 0);
}

void FixedRowListView::updateGeometries() {
    UpdateScrollBars();
    QAbstractItemView::updateGeometries();
}

void FixedRowListView::rowsInserted(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsInserted(parent, start, end);
    // The delayed layout takes the row height and the scroll range anew, once for several
    // insertions in a row.
    scheduleDelayedItemsLayout();
}

void FixedRowListView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) {
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // The rows are still in the model here. The delay lets the layout run after they are gone;
    // done at once, it would still count them.
    scheduleDelayedItemsLayout();
}

void FixedRowListView::scrollContentsBy(int dx, int dy) {
    // Scrolling by rows delivers dy in rows, while the viewport shifts by pixels: going from value
    // 0 to 3 gives -3, which becomes -60 with rows of 20.
    if (verticalScrollMode() == ScrollPerItem)
        dy = ClampToInt(std::int64_t(dy) * rowHeight_);
    viewport()->scroll(dx, dy);
}

void FixedRowListView::paintEvent(QPaintEvent* event) {
    const int rows = RowCount();
    if (rows <= 0)
        return;
    const std::int64_t offset = verticalOffset();
    const QRect exposed = event->rect();
    // Only rows touching the exposed rectangle are painted, so the cost follows the visible area
    // and not the model's size.
    const std::int64_t first =
        std::max<std::int64_t>(0, RowAtContentsY(std::int64_t(exposed.top()) + offset));
    const std::int64_t last =
        std::min<std::int64_t>(rows - 1, RowAtContentsY(std::int64_t(exposed.bottom()) + offset));

    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QStyle::State state = option.state;
    const bool enabled = state.testFlag(QStyle::State_Enabled);
    const QModelIndex current = currentIndex();
    const bool focus = (hasFocus() || viewport()->hasFocus()) && current.isValid();
    const QItemSelectionModel* selections = selectionModel();
    QPainter painter(viewport());
    for (std::int64_t row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(int(row), 0, rootIndex());
        option.rect = QRect(0, int(row * rowHeight_ - offset), viewport()->width(), rowHeight_);
        // The option is reused for each row, so its state starts again from the saved one and
        // nothing carries over from the row before.
        option.state = state;
        option.state.setFlag(QStyle::State_Selected, selections && selections->isSelected(index));
        // In a disabled view every row keeps the disabled look. Otherwise the item's own flag
        // decides, and the colour group is set both ways because the palette is reused too.
        if (enabled) {
            const bool itemEnabled = model()->flags(index).testFlag(Qt::ItemIsEnabled);
            option.state.setFlag(QStyle::State_Enabled, itemEnabled);
            option.palette.setCurrentColorGroup(itemEnabled ? QPalette::Normal
                                                            : QPalette::Disabled);
        }
        option.state.setFlag(QStyle::State_HasFocus, focus && index == current);
        option.state.setFlag(QStyle::State_MouseOver, index == hover_);
        // Counted from the model's first row, not the first painted one, so the stripes move with
        // their rows when scrolling.
        const bool alternate = alternatingRowColors() && row % 2 == 1;
        option.features.setFlag(QStyleOptionViewItem::Alternate, alternate);
        if (alternate) {
            // The delegate paints the rest of the row's background.
            QStyleOptionViewItem rowOption = option;
            // Cleared in the copy only: the stripe is drawn without the selection, and the
            // delegate still gets the selected state through option.
            rowOption.state.setFlag(QStyle::State_Selected, false);
            style()->drawPrimitive(QStyle::PE_PanelItemViewRow, &rowOption, &painter, this);
        }
        itemDelegateForIndex(index)->paint(&painter, option, index);
    }
}

bool FixedRowListView::viewportEvent(QEvent* event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove: {
        const QModelIndex under = indexAt(static_cast<QHoverEvent*>(event)->position().toPoint());
        // Moves within one row cause no repaint. On a change the old row is marked before hover_
        // is replaced, and the new one after; an invalid index gives an empty rectangle, which
        // updates nothing.
        if (under != hover_) {
            viewport()->update(visualRect(hover_));
            hover_ = under;
            viewport()->update(visualRect(hover_));
        }
        break;
    }
    case QEvent::HoverLeave:
        // The rectangle must be taken before hover_ is cleared, or the row would stay drawn as
        // hovered.
        viewport()->update(visualRect(hover_));
        hover_ = QPersistentModelIndex();
        break;
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(event);
}

} // namespace quelmo
