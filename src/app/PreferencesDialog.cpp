// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/PreferencesDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace quelmo {

// Fills its boxes from the given settings, and Values reads the boxes back into a new set, so the
// caller's own settings do not change while the dialog is open. OK and Cancel only set the
// dialog's result; nothing is stored here, and Values gives what the boxes hold after either.
PreferencesDialog::PreferencesDialog(const EmulatorPreferences& preferences,
                                     const QString& knownEmulator, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("PreferencesDialog"));
    setWindowTitle(QStringLiteral("Preferences"));

    auto* group = new QGroupBox(QStringLiteral("Test in Emulator (F5)"), this);
    auto* form = new QFormLayout(group);

    txtProgram = new QLineEdit(preferences.program, group);
    txtProgram->setObjectName(QStringLiteral("txtProgram"));
    txtProgram->setMinimumWidth(320);
    // Shown only as a placeholder, which is not part of the box's text: an empty box still comes
    // back from Values as an empty program, not as the emulator named here.
    txtProgram->setPlaceholderText(knownEmulator.isEmpty()
                                       ? QStringLiteral("none found: fceux, nestopia or mednafen")
                                       : knownEmulator);
    txtProgram->setToolTip(QStringLiteral(
        "A path, or a name looked for on PATH. Left empty, the first of fceux, nestopia and "
        "mednafen found on PATH."));
    form->addRow(QStringLiteral("&Program:"), txtProgram);

    txtArguments = new QLineEdit(preferences.arguments, group);
    txtArguments->setObjectName(QStringLiteral("txtArguments"));
    form->addRow(QStringLiteral("&Arguments:"), txtArguments);
    auto* hint = new QLabel(QStringLiteral("%f is the ROM copy's path, always one argument; "
                                           "without it the path comes last. Double quotes "
                                           "keep words together."),
                            group);
    hint->setWordWrap(true);
    // Plain text keeps QLabel from guessing at markup in the sentence.
    hint->setTextFormat(Qt::PlainText);
    form->addRow(QString(), hint);

    chkLogOutput = new QCheckBox(QStringLiteral("&Log its output to:"), group);
    chkLogOutput->setObjectName(QStringLiteral("chkLogOutput"));
    chkLogOutput->setChecked(preferences.logOutput);
    txtLogFile = new QLineEdit(preferences.logFile, group);
    txtLogFile->setObjectName(QStringLiteral("txtLogFile"));
    txtLogFile->setPlaceholderText(DefaultEmulatorLog());
    // Set by hand because toggled comes only with a later change of the check box; the connection
    // below takes over from there.
    txtLogFile->setEnabled(preferences.logOutput);
    connect(chkLogOutput, &QCheckBox::toggled, txtLogFile, &QWidget::setEnabled);
    form->addRow(chkLogOutput, txtLogFile);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(buttons);
}

EmulatorPreferences PreferencesDialog::Values() const {
    EmulatorPreferences values;
    values.program = txtProgram->text().trimmed();
    // Kept exactly as typed, while blanks around the program and the log file are dropped.
    values.arguments = txtArguments->text();
    values.logOutput = chkLogOutput->isChecked();
    // A disabled box keeps its text, so the log file is returned with logging off too.
    values.logFile = txtLogFile->text().trimmed();
    return values;
}

} // namespace quelmo
