// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QAbstractListModel>

namespace quelmo {

// The entries of the room list: row r reads "Room r". Texts are made when the
// view asks for them, so a table of a million rooms costs no more to list
// than one of four.
class RoomListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit RoomListModel(QObject* parent = nullptr);

    // Makes the list hold rooms 0..count-1 (none for count <= 0), as one reset.
    void SetRoomCount(std::int32_t count);
    std::int32_t RoomCount() const { return count_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::int32_t count_ = 0;
};

} // namespace quelmo
