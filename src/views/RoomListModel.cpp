// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/RoomListModel.h"

#include <algorithm>

namespace quelmo {

// A flat list of rooms that holds just their count and builds a row's text on request.
RoomListModel::RoomListModel(QObject* parent) : QAbstractListModel(parent) {}

void RoomListModel::SetRoomCount(std::int32_t count) {
    beginResetModel();
    // Changed between the two reset calls, so attached views drop their old rows and ask again; a
    // negative count becomes an empty list.
    count_ = std::max<std::int32_t>(count, 0);
    endResetModel();
}

int RoomListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : count_;
}

QVariant RoomListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= count_ || index.column() != 0)
        return {};
    if (role == Qt::DisplayRole || role == Qt::EditRole || role == Qt::AccessibleTextRole)
        return QStringLiteral("Room %1").arg(index.row());
    return {};
}

} // namespace quelmo
