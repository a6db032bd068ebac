// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/FixedRowListAccessible.h"

#include <QItemSelectionModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QWindow>

#include "views/FixedRowListView.h"

namespace quelmo {

namespace {

// One row of the list, for assistive tools.
class RowAccessible : public QAccessibleInterface {
  public:
    // Presents the rows of a FixedRowListView to assistive tools, creating a row's item on demand.
    // New items come from child(): childAt and focusChild turn a point or the current index into a
    // row number and go through it. Each item is registered with QAccessible, and items_ keeps its
    // id by row number, so a repeated request gets the same object while it still stands for that
    // row. A stale item is replaced when its row number is asked for again; DropItems deletes
    // whatever items_ holds.
    RowAccessible(FixedRowListView* view, const QModelIndex& index) : view_(view), index_(index) {}

    // True while the item still stands for `row` of the view's model.
    bool IsRow(int row) const { return isValid() && index_.row() == row; }
    int Row() const { return isValid() ? index_.row() : -1; }

    // The view pointer clears itself when the view is destroyed, and the persistent index turns
    // invalid when its row is removed. The model comparison catches a view that was given another
    // model while the old one lives on.
    bool isValid() const override {
        return view_ && index_.isValid() && index_.model() == view_->model();
    }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return view_ ? view_->window()->windowHandle() : nullptr; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* parent() const override {
        return view_ ? QAccessible::queryAccessibleInterface(view_) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QString text(QAccessible::Text t) const override {
        if (!isValid())
            return {};
        if (t == QAccessible::Name) {
            // A model may supply a separate text for assistive tools; without one, the displayed
            // text serves as the name.
            const QString text = index_.data(Qt::AccessibleTextRole).toString();
            return text.isEmpty() ? index_.data(Qt::DisplayRole).toString() : text;
        }
        if (t == QAccessible::Description)
            return index_.data(Qt::AccessibleDescriptionRole).toString();
        return {};
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid())
            return {};
        const QRect r = view_->visualRect(index_);
        // visualRect is in viewport coordinates, while accessibility rectangles are in screen
        // coordinates.
        return QRect(view_->viewport()->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override { return QAccessible::ListItem; }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.selectable = true;
        s.focusable = true;
        const QItemSelectionModel* selection = view_->selectionModel();
        s.selected = selection && selection->isSelected(index_);
        s.focused = view_->hasFocus() && view_->currentIndex() == index_;
        s.disabled = !index_.flags().testFlag(Qt::ItemIsEnabled);
        // A row scrolled out of view is still a valid item; it is only reported as offscreen.
        s.offscreen = !view_->viewport()->rect().intersects(view_->visualRect(index_));
        s.invisible = !view_->isVisible();
        return s;
    }

  private:
    QPointer<FixedRowListView> view_;
    // Follows its row through insertions and removals: an item made for row 5 reports row 6 after
    // one insertion above it, and IsRow(5) then fails.
    QPersistentModelIndex index_;
};

RowAccessible* CachedRow(QAccessible::Id id) {
    // The cast holds because items_ stores only ids of RowAccessible objects. An id QAccessible no
    // longer knows gives null, which child() checks.
    return static_cast<RowAccessible*>(QAccessible::accessibleInterface(id));
}

} // namespace

FixedRowListAccessible::FixedRowListAccessible(FixedRowListView* view)
    : QAccessibleWidget(view, QAccessible::List) {}

FixedRowListAccessible::~FixedRowListAccessible() {
    // QAccessible's cache holds the registered items, so they would outlive this list if they were
    // not deleted by id here.
    DropItems();
}

QAccessibleInterface* FixedRowListAccessible::Create(const QString&, QObject* object) {
    if (auto* view = qobject_cast<FixedRowListView*>(object))
        return new FixedRowListAccessible(view);
    return nullptr;
}

FixedRowListView* FixedRowListAccessible::View() const {
    return static_cast<FixedRowListView*>(widget());
}

void FixedRowListAccessible::DropItems() const {
    for (QAccessible::Id id : std::as_const(items_))
        QAccessible::deleteAccessibleInterface(id);
    items_.clear();
}

int FixedRowListAccessible::childCount() const {
    const FixedRowListView* view = View();
    return view->model() ? view->model()->rowCount(view->rootIndex()) : 0;
}

QAccessibleInterface* FixedRowListAccessible::child(int index) const {
    if (index < 0 || index >= childCount())
        return nullptr;
    if (const auto found = items_.constFind(index); found != items_.cend()) {
        RowAccessible* row = CachedRow(*found);
        if (row && row->IsRow(index))
            return row;
        // The item no longer stands for this row, so it and its entry go before a new one is made
        // under the same key.
        QAccessible::deleteAccessibleInterface(*found);
        items_.erase(found);
    }
    // A reader walking a long list should not keep an item for every row.
    if (items_.size() >= 1024)
        DropItems();
    FixedRowListView* view = View();
    auto* row = new RowAccessible(view, view->model()->index(index, 0, view->rootIndex()));
    items_.insert(index, QAccessible::registerAccessibleInterface(row));
    return row;
}

int FixedRowListAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* row = dynamic_cast<const RowAccessible*>(child);
    // Null, other kinds of interface and rows of another list give -1, and so does an item of this
    // list whose row has gone, through Row().
    return row && row->parent() == this ? row->Row() : -1;
}

QAccessibleInterface* FixedRowListAccessible::childAt(int x, int y) const {
    const FixedRowListView* view = View();
    const QModelIndex index = view->indexAt(view->viewport()->mapFromGlobal(QPoint(x, y)));
    return index.isValid() ? child(index.row()) : nullptr;
}

QAccessibleInterface* FixedRowListAccessible::focusChild() const {
    const QModelIndex current = View()->currentIndex();
    return current.isValid() ? child(current.row()) : nullptr;
}

} // namespace quelmo
