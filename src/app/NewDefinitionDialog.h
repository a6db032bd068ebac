// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "check/Finding.h"
#include "editor/NewDefinition.h"
#include "rom/RomImage.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace quelmo {

class Dialogs;

// Asks for a new definition's keys on the open ROM, and shows as they change
// the block sheet they give and what the check finds. The window runs it
// through Dialogs; tests set its fields as a user would.
class NewDefinitionDialog : public QDialog {
    Q_OBJECT
  public:
    // `rom` must outlive the dialog; `directory` is where the definition will
    // lie, for its labels files. Each position's Find... button runs Find
    // Bytes through `dialogs`.
    NewDefinitionDialog(const RomImage& rom, QString directory, Dialogs& dialogs,
                        QWidget* parent = nullptr);

    NewDefinitionFields Fields() const;
    // Shows `fields` as the answers, for editing a definition again.
    void SetFields(const NewDefinitionFields& fields);
    const NewDefinitionPreview& Preview() const { return preview_; }
    const std::vector<Finding>& Findings() const { return findings_; }

    QLineEdit* gameName = nullptr;
    QLineEdit* labels = nullptr;      // Labels
    QComboBox* prgBankSize = nullptr; // PrgBankSize: the mapper's, 8, 16 or 32
    QSpinBox* width = nullptr;
    QSpinBox* height = nullptr;
    QComboBox* layout = nullptr; // in BlockLayout's order
    QSpinBox* blocks = nullptr;
    QLineEdit* tableLocation = nullptr;
    QLineEdit* patternTableLocation = nullptr;
    QLineEdit* paletteLocation = nullptr;
    QLineEdit* attributeLocation = nullptr;
    QLineEdit* roomLocation = nullptr;
    // Beside each position: Find Bytes, the place chosen written into it as
    // a hex file position.
    QPushButton* FindButtonOf(const QLineEdit* position) const;
    QSpinBox* roomWidth = nullptr;
    QSpinBox* roomHeight = nullptr;
    QSpinBox* rooms = nullptr;
    QLabel* sheet = nullptr;     // the preview of the blocks
    QLabel* firstRoom = nullptr; // and of room 0, with RoomLocation
    QListWidget* findingList = nullptr;

  private:
    void Refresh();
    void FindInto(QLineEdit* position);

    bool filling_ = false; // SetFields refreshes once, at its end

    const RomImage& rom_;
    QString directory_;
    Dialogs& dialogs_;
    std::vector<std::pair<const QLineEdit*, QPushButton*>> findButtons_;
    NewDefinitionPreview preview_;
    std::vector<Finding> findings_;
};

} // namespace quelmo
