// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <optional>

#include <QDialog>

#include "app/Dialogs.h"
#include "rom/RomImage.h"

class QLabel;
class QLineEdit;
class QListWidget;

namespace quelmo {

// The search of Edit > Find Bytes... in `rom`, which must outlive it: the
// first thousand places, each with its caption, and how many there are.
[[nodiscard]] ByteSearch SearchBytesIn(const RomImage& rom);

// Edit > Find Bytes...: the text to look for, and the places found, one a
// row; a double-click on one (or OK) chooses it.
class FindBytesDialog : public QDialog {
    Q_OBJECT
  public:
    FindBytesDialog(const ByteSearch& search, QWidget* parent = nullptr);
    std::optional<std::int64_t> Chosen() const;

  private:
    void Find();

    const ByteSearch& search_;
    BytesFound found_;
    QLineEdit* text_ = nullptr;
    QLabel* summary_ = nullptr;
    QListWidget* results_ = nullptr;
};

} // namespace quelmo
