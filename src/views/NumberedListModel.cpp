// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/NumberedListModel.h"

#include <algorithm>

namespace quelmo {

// A flat read-only list that stores just a count and calls the text function when a row's text is
// asked for.
NumberedListModel::NumberedListModel(EntryText text, QObject* parent)
    : QAbstractListModel(parent), text_(text) {}

void NumberedListModel::SetCount(std::int32_t count) {
    beginResetModel();
    count_ = std::max<std::int32_t>(count, 0);
    endResetModel();
}

int NumberedListModel::rowCount(const QModelIndex& parent) const {
    // Only the root has rows; a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : count_;
}

QVariant NumberedListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return text_(index.row());
    return {};
}

} // namespace quelmo
