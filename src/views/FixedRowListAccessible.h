// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAccessibleWidget>
#include <QHash>

namespace quelmo {

class FixedRowListView;

// What assistive tools read of a FixedRowListView: a list whose items are its
// rows. An item is made when a tool asks for it, never one per row up front.
class FixedRowListAccessible : public QAccessibleWidget {
  public:
    explicit FixedRowListAccessible(FixedRowListView* view);
    ~FixedRowListAccessible() override;

    // For QAccessible::installFactory.
    static QAccessibleInterface* Create(const QString& className, QObject* object);

    QAccessible::Role role() const override { return QAccessible::List; }
    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;
    QAccessibleInterface* focusChild() const override;

  private:
    FixedRowListView* View() const;
    void DropItems() const;

    // Row -> the item made for it; an item whose row moved or went is made anew.
    mutable QHash<int, QAccessible::Id> items_;
};

} // namespace quelmo
