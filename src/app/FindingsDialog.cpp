// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FindingsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "check/DefinitionCheck.h"
#include "render/Captions.h"

namespace quelmo {

namespace {

// Shows the findings of a definition check in a read-only table and records which one the user
// picks. Rows keep the order of the findings and are never sorted, so a row number is also the
// index the caller gets back. A double-click or Show Bytes stores the row before accepting, and
// the caller reads it once the dialog has closed; Close stores nothing. The last entry of the
// column enum is the number of columns, so a new column goes before it.
enum Column { kSeverity, kCode, kLevel, kPlace, kSentence, kColumns };

// Sentences quote the file's own bytes, shown as names are.
QTableWidgetItem* Cell(const std::string& text) {
    auto* item = new QTableWidgetItem(DecodeName(text));
    // Leaving out the editable flag keeps a double-click from opening a cell editor; it chooses
    // the row instead.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    item->setToolTip(item->text()); // long sentences stay readable
    return item;
}

} // namespace

// `findings` and `romSize` are read only during construction, so neither has to outlive it. A
// romSize of 0 keeps Show Bytes disabled for every row.
FindingsDialog::FindingsDialog(const std::vector<Finding>& findings, std::int64_t romSize,
                               QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("FindingsDialog"));
    setWindowTitle(QStringLiteral("Check Definition"));

    const FindingCounts counts = CountFindings(findings);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("lblSummary"));
    summary_->setText(counts.errors + counts.warnings == 0
                          ? QStringLiteral("No findings: the definition reads as intended.")
                          : QString::fromStdString(FindingCountText(counts)) +
                                QStringLiteral(" in the definition."));

    table_ = new QTableWidget(int(findings.size()), kColumns, this);
    table_->setObjectName(QStringLiteral("tblFindings"));
    table_->setHorizontalHeaderLabels({QStringLiteral("Severity"), QStringLiteral("Code"),
                                       QStringLiteral("Level"), QStringLiteral("Place"),
                                       QStringLiteral("Finding")});
    table_->verticalHeader()->setVisible(false);
    table_->setSelectionBehavior(QAbstractItemView::SelectRows);
    table_->setWordWrap(true);
    for (int row = 0; row < int(findings.size()); ++row) {
        const Finding& f = findings[std::size_t(row)];
        table_->setItem(row, kSeverity, Cell(SeverityName(f.severity)));
        table_->setItem(row, kCode, Cell(f.code));
        // The level is optional: 3 shows as "3", none as "-".
        table_->setItem(row, kLevel, Cell(f.level ? std::to_string(*f.level) : "-"));
        table_->setItem(row, kPlace, Cell(PlaceText(f.place)));
        table_->setItem(row, kSentence, Cell(f.message));
    }
    // Measures the cells present now, so it has to follow the loop that fills them.
    table_->resizeColumnsToContents();
    // The sentence takes the room left and wraps in it; rows grow to fit
    // whenever that width changes.
    table_->horizontalHeader()->setSectionResizeMode(kSentence, QHeaderView::Stretch);
    table_->setTextElideMode(Qt::ElideNone);
    table_->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) {
        chosenRow_ = row;
        accept();
    });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showBytes_ = buttons->addButton(QStringLiteral("Show Bytes"), QDialogButtonBox::ActionRole);
    showBytes_->setObjectName(QStringLiteral("btnShowBytes"));
    showBytes_->setToolTip(QStringLiteral("Show the finding's ROM byte in View > Bytes"));
    showBytes_->setEnabled(false);
    // The ROM byte of each row, where it has one inside the image.
    std::vector<bool> inImage;
    // One flag for each finding, in row order. With a romSize of 40976, position 40975 passes and
    // 40976 does not.
    for (const Finding& f : findings)
        inImage.push_back(f.place.romPosition && *f.place.romPosition >= 0 &&
                          *f.place.romPosition < romSize);
    // The flags are copied into the lambda because the vector ends with the constructor. The row
    // is -1 when no cell is current, hence the test before the cast.
    connect(table_, &QTableWidget::currentCellChanged, this, [this, inImage](int row) {
        showBytes_->setEnabled(row >= 0 && std::size_t(row) < inImage.size() &&
                               inImage[std::size_t(row)]);
    });
    // The button is enabled only on a row with a byte in the image, so the current row is valid
    // here.
    connect(showBytes_, &QPushButton::clicked, this, [this] {
        chosenRow_ = table_->currentRow();
        chosenInBytes_ = true;
        accept();
    });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(summary_);
    layout->addWidget(table_, 1);
    layout->addWidget(buttons);
    resize(820, 380);
}

} // namespace quelmo
