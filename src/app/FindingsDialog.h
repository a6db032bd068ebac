// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "check/Finding.h"

class QLabel;
class QTableWidget;

namespace quelmo {

// File > Check Definition...: how many errors and warnings there are, then a
// table with one row per finding (severity, code, level, place, sentence),
// in the check's order, and a Close button. A double-click on a row chooses
// that finding and closes the dialog as accepted.
class FindingsDialog : public QDialog {
    Q_OBJECT
  public:
    explicit FindingsDialog(const std::vector<Finding>& findings, QWidget* parent = nullptr);

    // The parts a test reads.
    QLabel* Summary() const { return summary_; }
    QTableWidget* Table() const { return table_; }

    // The row double-clicked; nothing until then.
    std::optional<int> ChosenRow() const { return chosenRow_; }

  private:
    std::optional<int> chosenRow_;
    QLabel* summary_ = nullptr;
    QTableWidget* table_ = nullptr;
};

} // namespace quelmo
