// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QAbstractListModel>

namespace quelmo {

// The entries of the block list: row b reads BlockNumberText(b). Texts are
// made when the view asks for them, so a table of a million blocks costs no
// more to list than one of four.
class BlockListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit BlockListModel(QObject* parent = nullptr);

    // Makes the list hold blocks 0..count-1 (none for count <= 0), as one reset.
    void SetBlockCount(std::int32_t count);
    std::int32_t BlockCount() const { return count_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    std::int32_t count_ = 0;
};

} // namespace quelmo
