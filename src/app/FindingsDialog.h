// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include <QDialog>

#include "check/Finding.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace quelmo {

// File > Check Definition...: how many errors and warnings there are, then a
// table with one row per finding (severity, code, level, place, sentence),
// in the check's order, a Show Bytes button and a Close button. A
// double-click on a row chooses that finding and closes the dialog as
// accepted; so does Show Bytes, for the selected finding, when it names a
// byte of the ROM image of `romSize` bytes (0: no image open).
class FindingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindingsDialog(const std::vector<Finding>& findings, std::int64_t romSize = 0,
                            QWidget* parent = nullptr);

    // The parts a test reads.
    QLabel* Summary() const { return summary_; }
    QTableWidget* Table() const { return table_; }
    QPushButton* ShowBytesButton() const { return showBytes_; }

    // The row double-clicked or shown in the bytes; nothing until then.
    std::optional<int> ChosenRow() const { return chosenRow_; }
    // Whether it was Show Bytes that chose it.
    bool ChosenInBytes() const { return chosenInBytes_; }

  private:
    std::optional<int> chosenRow_;
    bool chosenInBytes_ = false;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
    QPushButton* showBytes_ = nullptr;
};

} // namespace quelmo
