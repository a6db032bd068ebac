// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FindBytesDialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "definitions/Error.h"
#include "render/HoverText.h"
#include "rom/FindBytes.h"

namespace quelmo {

// Looks for a typed byte pattern in a ROM image and lets the user pick one of the places found.
// The search is a closure that refers to the ROM and reports a pattern it cannot read as an error
// text in its result. The dialog runs it at each Find and keeps the whole result, whose texts fill
// the list row by row, so a row number is also the index of its position. Both the ROM and the
// closure must outlive the dialog.
ByteSearch SearchBytesIn(const RomImage& rom) {
    return [&rom](const QString& text) {
        // A thousand places are more than anyone reads; the count says how many there are.
        constexpr std::size_t kListedPlaces = 1000;
        BytesFound found;
        try {
            const BytePattern pattern = ParseBytePattern(text.toStdString());
            found.positions = FindPattern(std::span(rom.data(), rom.size()), pattern, kListedPlaces,
                                          &found.total);
            for (const std::int64_t at : found.positions)
                found.texts.append(RomPositionText(at, rom));
        } catch (const QuelmoError& error) {
            // A text that fails to parse leaves the places empty and the total 0, so the list is
            // cleared too.
            found.error = QString::fromStdString(error.what());
        }
        return found;
    };
}

FindBytesDialog::FindBytesDialog(const ByteSearch& search, QWidget* parent)
    : QDialog(parent), search_(search) {
    setWindowTitle(QStringLiteral("Find Bytes"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        QStringLiteral("Hex bytes, .byte or .db lines, or a C array; ?? matches any byte:"), this));
    text_ = new QLineEdit(this);
    text_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    layout->addWidget(text_);
    auto* find = new QPushButton(QStringLiteral("Find"), this);
    find->setDefault(true);
    layout->addWidget(find, 0, Qt::AlignRight);
    summary_ = new QLabel(this);
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);
    results_ = new QListWidget(this);
    results_->setMinimumSize(420, 200);
    layout->addWidget(results_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // Qt makes buttons in a dialog auto-default; with focus, OK would take Enter away from Find.
    buttons->button(QDialogButtonBox::Ok)->setAutoDefault(false);
    layout->addWidget(buttons);
    connect(find, &QPushButton::clicked, this, [this] { Find(); });
    connect(text_, &QLineEdit::returnPressed, this, [this] { Find(); });
    connect(results_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    // OK does nothing while no row is chosen, so an accepted dialog has a position to return.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] {
        if (Chosen())
            accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void FindBytesDialog::Find() {
    found_ = search_(text_->text());
    results_->clear();
    results_->addItems(found_.texts);
    // Selecting the first place lets OK work straight after a search.
    if (results_->count() > 0)
        results_->setCurrentRow(0);
    summary_->setText(found_.error.isEmpty() ? found_.Summary() : found_.error);
}

// The current row is -1 when the list is empty, as before the first search.
std::optional<std::int64_t> FindBytesDialog::Chosen() const {
    const int row = results_->currentRow();
    if (row < 0 || std::size_t(row) >= found_.positions.size())
        return std::nullopt;
    return found_.positions[std::size_t(row)];
}

} // namespace quelmo
