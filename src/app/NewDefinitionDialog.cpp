// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/NewDefinitionDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/Dialogs.h"
#include "app/FindBytesDialog.h"
#include "check/DefinitionCheck.h"
#include "render/QtImage.h"

namespace quelmo {

namespace {

// Small enough that the preview and the check keep up with typing.
constexpr int kMaxBlocks = 4096;
constexpr int kMaxRooms = 256;

// The range goes in before the value because QSpinBox clamps a value to the range it has at that
// moment, which starts as 0 to 99: a value of 128 set first would end as 99.
QSpinBox* MakeSpinBox(int low, int high, int value) {
    auto* box = new QSpinBox;
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// Blanks around an entry are dropped, so a field of spaces alone counts as empty. The result is
// UTF-8.
std::string Text(const QLineEdit* edit) {
    return edit->text().trimmed().toStdString();
}

} // namespace

// Builds the widgets with their starting values, lays them out, and only then connects their
// signals to Refresh, which reads every input through Fields and so needs all of them to exist.
// `rom` and `dialogs` are kept as references, so both must stay alive as long as the dialog.
NewDefinitionDialog::NewDefinitionDialog(const RomImage& rom, QString directory, Dialogs& dialogs,
                                         QWidget* parent)
    : QDialog(parent), rom_(rom), directory_(std::move(directory)), dialogs_(dialogs) {
    setWindowTitle(tr("New Definition"));
    const NewDefinitionFields defaults;
    gameName = new QLineEdit;
    labels = new QLineEdit;
    labels->setToolTip(tr("The game's labels files beside the definition, separated by ';' "
                          "(ld65 -Ln, FCEUX .nl or Mesen .mlb), for label: positions"));
    prgBankSize = new QComboBox;
    // Entry 0 means that no size is given; Fields tests for that index. The others are bare digits
    // because Fields hands on their text unchanged and SetFields looks a size up by it.
    prgBankSize->addItems(
        {tr("The mapper's"), QStringLiteral("8"), QStringLiteral("16"), QStringLiteral("32")});
    prgBankSize->setToolTip(tr("KiB of the PRG banks the mapper switches, for cpu: and label: "
                               "positions"));
    width = MakeSpinBox(1, 8, defaults.width);
    height = MakeSpinBox(1, 8, defaults.height);
    layout = new QComboBox;
    // Fields casts the index straight to BlockLayout and SetFields does the reverse, so moving or
    // inserting an entry without the same change to the enum would select another layout.
    layout->addItems({tr("Interleaved: each block's cells in a row"),
                      tr("Records: each block's cells, then a palette byte"),
                      tr("Per-cell arrays: every block's first cell, then every second..."),
                      tr("Column order: each block's cells column by column")});
    blocks = MakeSpinBox(1, kMaxBlocks, defaults.blocks);
    const QString positionTip =
        tr("A hex file position (410), a CPU address (cpu:8400, cpu:3:8400) or a label "
           "(label:metatiles+4)");
    auto positionEdit = [&positionTip] {
        auto* edit = new QLineEdit;
        edit->setToolTip(positionTip);
        return edit;
    };
    tableLocation = positionEdit();
    patternTableLocation = positionEdit();
    paletteLocation = positionEdit();
    attributeLocation = positionEdit();
    roomLocation = positionEdit();
    roomWidth = MakeSpinBox(1, 255, defaults.roomWidth);
    roomHeight = MakeSpinBox(1, 255, defaults.roomHeight);
    rooms = MakeSpinBox(1, kMaxRooms, defaults.rooms);
    sheet = new QLabel;
    sheet->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    firstRoom = new QLabel;
    firstRoom->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    findingList = new QListWidget;

    // A position's row: its field and a Find... button that fills it.
    auto positionRow = [this](QLineEdit* edit) {
        auto* row = new QHBoxLayout;
        row->addWidget(edit, 1);
        auto* find = new QPushButton(tr("Find..."));
        // Push buttons in a QDialog are auto-default, so Enter in a text field could otherwise
        // open the search instead of pressing Save.
        find->setAutoDefault(false);
        find->setToolTip(tr("Find a byte sequence in the ROM and use the place chosen"));
        row->addWidget(find);
        connect(find, &QPushButton::clicked, this, [this, edit] { FindInto(edit); });
        findButtons_.emplace_back(edit, find);
        return row;
    };

    auto* form = new QFormLayout;
    form->addRow(tr("Game name:"), gameName);
    form->addRow(tr("Labels files (optional):"), labels);
    form->addRow(tr("PRG bank KiB:"), prgBankSize);
    auto* shape = new QHBoxLayout;
    shape->addWidget(width);
    shape->addWidget(new QLabel(tr("across by")));
    shape->addWidget(height);
    shape->addWidget(new QLabel(tr("down")));
    form->addRow(tr("Block tiles:"), shape);
    form->addRow(tr("Layout:"), layout);
    form->addRow(tr("Blocks:"), blocks);
    form->addRow(tr("Table position:"), positionRow(tableLocation));
    form->addRow(tr("Pattern table position:"), positionRow(patternTableLocation));
    form->addRow(tr("Game palettes (optional):"), positionRow(paletteLocation));
    form->addRow(tr("Attributes (optional):"), positionRow(attributeLocation));
    form->addRow(tr("Rooms position (optional):"), positionRow(roomLocation));
    auto* roomShape = new QHBoxLayout;
    roomShape->addWidget(roomWidth);
    roomShape->addWidget(new QLabel(tr("by")));
    roomShape->addWidget(roomHeight);
    roomShape->addWidget(new QLabel(tr("cells, rooms:")));
    roomShape->addWidget(rooms);
    form->addRow(tr("Room shape:"), roomShape);

    auto* scroll = new QScrollArea;
    auto* pictures = new QWidget;
    auto* stacked = new QVBoxLayout(pictures);
    stacked->addWidget(sheet);
    stacked->addWidget(firstRoom);
    stacked->addStretch();
    scroll->setWidget(pictures);
    // The pictures change size with the answers. Resizable lets the inner widget follow them, with
    // scroll bars once they outgrow the view.
    scroll->setWidgetResizable(true);
    scroll->setMinimumSize(520, 260);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
    // Save only closes the dialog as accepted: findings do not hold it back, and no file is
    // written here.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* right = new QVBoxLayout;
    right->addWidget(scroll, 3);
    right->addWidget(new QLabel(tr("Findings:")));
    right->addWidget(findingList, 1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(form);
    columns->addLayout(right, 1);
    auto* whole = new QVBoxLayout(this);
    whole->addLayout(columns);
    whole->addWidget(buttons);

    // The starting values were set before these connections, so building the dialog does not run
    // the preview once per box. That is also why the constructor ends with a Refresh of its own.
    for (QLineEdit* edit : {gameName, labels, tableLocation, patternTableLocation, paletteLocation,
                            attributeLocation, roomLocation})
        connect(edit, &QLineEdit::textChanged, this, [this] { Refresh(); });
    for (QSpinBox* box : {width, height, blocks, roomWidth, roomHeight, rooms})
        connect(box, &QSpinBox::valueChanged, this, [this] { Refresh(); });
    for (QComboBox* box : {layout, prgBankSize})
        connect(box, &QComboBox::currentIndexChanged, this, [this] { Refresh(); });
    Refresh();
}

NewDefinitionFields NewDefinitionDialog::Fields() const {
    NewDefinitionFields fields;
    fields.gameName = Text(gameName);
    fields.labels = Text(labels);
    // With the first entry chosen, the size keeps the value a fresh NewDefinitionFields has; the
    // entry's translated words must not go in as a size.
    if (prgBankSize->currentIndex() > 0)
        fields.prgBankSize = prgBankSize->currentText().toStdString();
    fields.width = width->value();
    fields.height = height->value();
    fields.layout = BlockLayout(layout->currentIndex());
    fields.blocks = blocks->value();
    fields.tableLocation = Text(tableLocation);
    fields.patternTableLocation = Text(patternTableLocation);
    fields.paletteLocation = Text(paletteLocation);
    fields.attributeLocation = Text(attributeLocation);
    fields.roomLocation = Text(roomLocation);
    fields.roomWidth = roomWidth->value();
    fields.roomHeight = roomHeight->value();
    fields.rooms = rooms->value();
    return fields;
}

void NewDefinitionDialog::SetFields(const NewDefinitionFields& fields) {
    // Each setter below that changes a value signals, and Refresh would then preview a mix of old
    // and new answers. The flag makes those calls return at once, and must be down again before
    // the Refresh at the end.
    filling_ = true;
    gameName->setText(QString::fromStdString(fields.gameName));
    labels->setText(QString::fromStdString(fields.labels));
    // A size the box does not offer is kept as typed, for the load to judge.
    const QString bank = QString::fromStdString(fields.prgBankSize);
    // For example, "64" is not among the four entries, so it is appended as entry 4 and selected
    // below. Searching first keeps a second SetFields with the same size from adding it twice.
    if (!bank.isEmpty() && prgBankSize->findText(bank) < 0)
        prgBankSize->addItem(bank);
    prgBankSize->setCurrentIndex(bank.isEmpty() ? 0 : prgBankSize->findText(bank));
    width->setValue(fields.width);
    height->setValue(fields.height);
    layout->setCurrentIndex(int(fields.layout));
    blocks->setValue(fields.blocks);
    tableLocation->setText(QString::fromStdString(fields.tableLocation));
    patternTableLocation->setText(QString::fromStdString(fields.patternTableLocation));
    paletteLocation->setText(QString::fromStdString(fields.paletteLocation));
    attributeLocation->setText(QString::fromStdString(fields.attributeLocation));
    roomLocation->setText(QString::fromStdString(fields.roomLocation));
    roomWidth->setValue(fields.roomWidth);
    roomHeight->setValue(fields.roomHeight);
    rooms->setValue(fields.rooms);
    filling_ = false;
    Refresh();
}

// Only fields that went through the constructor's positionRow have a button; for others, such as
// gameName, the result is null.
QPushButton* NewDefinitionDialog::FindButtonOf(const QLineEdit* position) const {
    for (const auto& [edit, button] : findButtons_)
        if (edit == position)
            return button;
    return nullptr;
}

// Leaves the field alone when nothing was chosen. A chosen place is written as hex without a
// prefix: 1040 becomes 410. New text in the field signals textChanged, so the preview follows
// without a call here.
void NewDefinitionDialog::FindInto(QLineEdit* position) {
    // A file position is right for every place found, CHR ROM's too, which
    // has no CPU address.
    if (const auto chosen = dialogs_.FindBytes(this, SearchBytesIn(rom_)))
        position->setText(QString::number(*chosen, 16).toUpper());
}

void NewDefinitionDialog::Refresh() {
    if (filling_)
        return;
    preview_ = PreviewNewDefinition(Fields(), rom_, directory_);
    // Emptied first because a definition that did not load is not checked, and the findings for
    // earlier answers must not remain.
    findings_.clear();
    if (preview_.loaded)
        findings_ = CheckDefinition(preview_.ini, preview_.definition, rom_, {}, directory_);
    findingList->clear();
    // The preview's error goes above the findings in the list, but is not part of what Findings()
    // returns.
    if (!preview_.error.empty())
        findingList->addItem(QString::fromStdString(preview_.error));
    for (const Finding& finding : findings_) {
        // An empty place is left out together with its brackets, so the line is then just the
        // severity, a colon and the message.
        const std::string place = PlaceText(finding.place);
        findingList->addItem(QString::fromStdString(std::string(SeverityName(finding.severity)) +
                                                    (place.empty() ? "" : " (" + place + ")") +
                                                    ": " + finding.message));
    }
    // Twice the size, nearest neighbour, so that a tile can be made out.
    auto draw = [](QLabel* label, const std::optional<Bitmap32>& picture) {
        // A picture of 64 by 32 pixels is shown at 128 by 64. Without a picture the label is
        // cleared, or the one for earlier answers would stay.
        if (picture)
            label->setPixmap(QPixmap::fromImage(ToQImage(*picture))
                                 .scaled(picture->Width() * 2, picture->Height() * 2));
        else
            label->clear();
    };
    draw(sheet, preview_.sheet);
    draw(firstRoom, preview_.firstRoom);
}

} // namespace quelmo
