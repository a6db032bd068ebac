// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

#include <QAbstractListModel>
#include <QString>

namespace quelmo {

// The entries of a list of numbered things, blocks or rooms: row n reads
// EntryText(n). Texts are made when a view asks for them, so a list of a
// million entries costs no more than one of four.
class NumberedListModel : public QAbstractListModel {
    Q_OBJECT
  public:
    using EntryText = QString (*)(std::int32_t number);

    explicit NumberedListModel(EntryText text, QObject* parent = nullptr);

    // Makes the list hold entries 0..count-1 (none for count <= 0), as one reset.
    void SetCount(std::int32_t count);
    std::int32_t Count() const { return count_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    EntryText text_;
    std::int32_t count_ = 0;
};

} // namespace quelmo
