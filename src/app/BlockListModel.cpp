// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/BlockListModel.h"

#include <algorithm>

#include "render/Captions.h"

namespace quelmo {

// Serves block numbers to Qt views from one stored count, which SetBlockCount swaps inside a model
// reset and which bounds the answers of rowCount and data.
BlockListModel::BlockListModel(QObject* parent) : QAbstractListModel(parent) {}

void BlockListModel::SetBlockCount(std::int32_t count) {
    beginResetModel();
    count_ = std::max<std::int32_t>(count, 0);
    endResetModel();
}

int BlockListModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : count_;
}

QVariant BlockListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return BlockNumberText(index.row());
    return {};
}

} // namespace quelmo
