// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "editor/EmulatorLauncher.h"

class QCheckBox;
class QLineEdit;

namespace quelmo {

// Edit > Preferences...: the emulator File > Test in Emulator starts, its
// arguments, and whether its output is logged. OK accepts what the boxes
// hold; the caller keeps it.
class PreferencesDialog : public QDialog {
    Q_OBJECT
  public:
    // `knownEmulator` is what an empty program box stands for (the first
    // known emulator on PATH), or empty when there is none.
    PreferencesDialog(const EmulatorPreferences& preferences, const QString& knownEmulator,
                      QWidget* parent = nullptr);

    EmulatorPreferences Values() const;

    // The boxes, for tests.
    QLineEdit* txtProgram = nullptr;
    QLineEdit* txtArguments = nullptr;
    QCheckBox* chkLogOutput = nullptr;
    QLineEdit* txtLogFile = nullptr;
};

} // namespace quelmo
