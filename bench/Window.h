// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>
#include <stdexcept>

#include <QApplication>
#include <QComboBox>
#include <QEventLoop>
#include <QFile>
#include <QMainWindow>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Dialogs.h"
#include "app/Quelmo.h"

namespace quelmo::bench {

// Dialogs that never open: an error box becomes an exception, so a benchmark
// that does not reach its state stops instead of timing an error.
class NoDialogs final : public Dialogs {
  public:
    std::optional<QString> ChooseFileToOpen(QWidget*, const QString&, const QString&,
                                            const QString&) override {
        return std::nullopt;
    }
    void ShowError(QWidget*, const QString& text) override {
        throw std::runtime_error(text.toStdString());
    }
    std::optional<QString> ChooseFileToSave(QWidget*, const QString&, const QString&) override {
        return std::nullopt;
    }
    void ShowMessage(QWidget*, const QString&) override {}
    std::optional<FindingChoice> ShowFindings(QWidget*, const std::vector<Finding>&,
                                              std::int64_t) override {
        return std::nullopt;
    }
    void ShowAbout(QWidget*) override {}
    SaveChoice AskToSave(QWidget*, const QString&) override { return SaveChoice::Discard; }
    ChangedOnDiskChoice AskAboutChangeOnDisk(QWidget*, const QString&) override {
        return ChangedOnDiskChoice::Cancel;
    }
    KeptCopyChoice AskAboutKeptCopy(QWidget*, const QString&) override {
        return KeptCopyChoice::Keep;
    }
    std::optional<EmulatorPreferences> EditPreferences(QWidget*,
                                                       const EmulatorPreferences&) override {
        return std::nullopt;
    }
    std::optional<int> ChooseOriginal(QWidget*, const QStringList&) override {
        return std::nullopt;
    }
    std::optional<std::int64_t> FindBytes(QWidget*, const ByteSearch&) override {
        return std::nullopt;
    }
};

// The real window, shown (offscreen) with its first frame painted, as a user
// meets it before any menu can be used, with nothing open. What it remembers
// (recent files, definitions by ROM) goes to a scratch folder, not the user's.
inline std::unique_ptr<TfrmQuelmo> ShownWindow() {
    static QTemporaryDir settings;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(settings.path()));
    auto window = std::make_unique<TfrmQuelmo>(std::make_unique<NoDialogs>());
    QEventLoop painted;
    QObject::connect(window.get(), &TfrmQuelmo::FirstFramePainted, &painted, &QEventLoop::quit);
    QTimer::singleShot(5000, &painted, &QEventLoop::quit);
    window->show();
    painted.exec();
    QApplication::processEvents();
    return window;
}

// The baseline of the block list: a bare window whose central widget is a
// combo box of ten entries, shown.
struct BareComboWindow {
    QMainWindow window;
    QComboBox* combo = new QComboBox(&window);

    BareComboWindow() {
        for (int i = 0; i < 10; ++i)
            combo->addItem(QString::number(i));
        window.setCentralWidget(combo);
        window.show();
        QApplication::processEvents();
    }
};

} // namespace quelmo::bench
