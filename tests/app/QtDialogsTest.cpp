// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>

#include "app/Dialogs.h"

namespace quelmo::testing {
namespace {

struct Seen {
    QString directory;
    QString nameBox;
};

// Runs `choose` while a timer looks at the file dialog it opens, then
// either chooses `pick` in it or cancels it.
template <typename Choose> Seen LookAtOpenDialog(Choose&& choose, const QString& pick) {
    Seen seen;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen.directory = dialog->directory().absolutePath();
        if (auto* box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
            seen.nameBox = box->text();
        if (pick.isEmpty()) {
            dialog->reject();
        } else {
            dialog->selectFile(pick);
            QMetaObject::invokeMethod(dialog, "accept");
        }
    });
    choose();
    return seen;
}

// With no folder remembered for a kind, its dialog starts where the last
// file was chosen, with an empty name box, so a full path typed there is
// the whole name.
TEST(QtDialogs, AnOpenDialogWithoutItsFolderStartsInTheLastOneWithAnEmptyName) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString rom = dir.filePath(QStringLiteral("game.nes"));
    const std::unique_ptr<Dialogs> dialogs = MakeQtDialogs();
    std::optional<QString> chosen;
    LookAtOpenDialog(
        [&] {
            chosen = dialogs->ChooseFileToOpen(nullptr, QStringLiteral("Open ROM"),
                                               QStringLiteral("NES ROMs (*.nes)"), dir.path());
        },
        rom);
    ASSERT_EQ(chosen, rom);

    const Seen seen = LookAtOpenDialog(
        [&] {
            dialogs->ChooseFileToOpen(nullptr, QStringLiteral("Open TSA Definition File"),
                                      QStringLiteral("TSA definitions (*.ini)"), QString());
        },
        QString());
    EXPECT_EQ(seen.directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(seen.nameBox, QString());
}

} // namespace
} // namespace quelmo::testing
