// SPDX-License-Identifier: GPL-3.0-or-later
#include <functional>
#include <memory>
#include <string>

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include "editor/EditorSettings.h"
#include "support/CaseName.h"
#include "support/TempDir.h"

namespace quelmo::testing {
namespace {

QUELMO_PRINT_CASES_BY_NAME()

bool MakeFifo(const QString& path) {
    return mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool MakeLink(const QString& target, const QString& link) {
    return symlink(QFile::encodeName(target).constData(), QFile::encodeName(link).constData()) == 0;
}

bool IsFifo(const QString& path) {
    struct stat info {};
    return stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode);
}

struct SettingsFileCase {
    const char* name;
    // Makes what lies at "Quelmo.conf" in the folder (a FIFO may be "fifo").
    std::function<bool(const TempDir&)> make;
    bool used;          // read and written, else refused with a message
    const char* before; // what it holds of "Before" when used
};

class SettingsFileTest : public ::testing::TestWithParam<SettingsFileCase> {};

// A FIFO would block the read before the window shows; QSettings' save would
// rename its new file over a device or a FIFO a link leads to. Those are left
// alone; a regular file is used, through a link too.
TEST_P(SettingsFileTest, OnlyARegularFileOrALinkToOneIsReadAndWritten) {
    const SettingsFileCase& c = GetParam();
    TempDir dir;
    const QString path = dir.Path("Quelmo.conf");
    ASSERT_TRUE(c.make(dir));
    const bool fifoBefore = IsFifo(path);
    const bool linkBefore = QFileInfo(path).isSymLink();

    ::testing::internal::CaptureStderr();
    {
        const std::unique_ptr<QSettings> settings = OpenSettingsFile(path);
        EXPECT_EQ(settings->value("Before").toString(), QString::fromLatin1(c.before));
        settings->setValue("Key", "value");
        EXPECT_EQ(settings->value("Key").toString(), QStringLiteral("value")) << "held meanwhile";
        settings->sync();
    }
    const std::string error = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(IsFifo(path), fifoBefore);
    EXPECT_EQ(QFileInfo(path).isSymLink(), linkBefore);
    if (c.used) {
        EXPECT_TRUE(error.empty()) << error;
        EXPECT_EQ(QSettings(path, QSettings::NativeFormat).value("Key").toString(),
                  QStringLiteral("value"));
    } else {
        EXPECT_NE(error.find(QFile::encodeName(path).toStdString()), std::string::npos) << error;
        EXPECT_NE(error.find("settings not read or saved"), std::string::npos) << error;
        EXPECT_FALSE(QFileInfo::exists(dir.Path("target.conf"))) << "nothing made through a link";
    }
}

const char* const kBefore = "[General]\nBefore=kept\n";

INSTANTIATE_TEST_SUITE_P(
    Kinds, SettingsFileTest,
    ::testing::Values(
        SettingsFileCase{"Missing", [](const TempDir&) { return true; }, true, ""},
        SettingsFileCase{"Regular",
                         [](const TempDir& d) {
                             d.Write("Quelmo.conf", kBefore);
                             return true;
                         },
                         true, "kept"},
        SettingsFileCase{"LinkToRegular",
                         [](const TempDir& d) {
                             return MakeLink(d.Write("target.conf", kBefore),
                                             d.Path("Quelmo.conf"));
                         },
                         true, "kept"},
        SettingsFileCase{"Fifo", [](const TempDir& d) { return MakeFifo(d.Path("Quelmo.conf")); },
                         false, ""},
        SettingsFileCase{"LinkToFifo",
                         [](const TempDir& d) {
                             return MakeFifo(d.Path("fifo")) &&
                                    MakeLink(d.Path("fifo"), d.Path("Quelmo.conf"));
                         },
                         false, ""},
        SettingsFileCase{
            "LinkToNothing",
            [](const TempDir& d) { return MakeLink(d.Path("target.conf"), d.Path("Quelmo.conf")); },
            false, ""},
        SettingsFileCase{"Folder",
                         [](const TempDir& d) { return QDir().mkdir(d.Path("Quelmo.conf")); },
                         false, ""}),
    CaseName());

// Every save of an edited ROM gives it a new CRC and a new entry: only the
// most recently remembered stay, one per CRC, entries of older versions
// (which kept no order) going first.
TEST(EditorSettings, KeepsOnlyTheMostRecentlyRememberedDefinitions) {
    TempDir dir;
    const QString path = dir.Path("quelmo.conf");
    constexpr int kMax = EditorSettings::kMaxRememberedDefinitions;
    {
        QSettings file(path, QSettings::NativeFormat);
        // As settings written before the order key was kept.
        for (std::uint32_t crc = 0; crc < 1000; ++crc)
            file.setValue("DefinitionByRomCRC32/" +
                              QString::number(0xA0000000u + crc, 16).toUpper(),
                          QStringLiteral("/old/%1.ini").arg(crc));
    }
    QSettings file(path, QSettings::NativeFormat);
    EditorSettings settings(file);
    ASSERT_EQ(settings.RememberedDefinition(0xA0000005u), QStringLiteral("/old/5.ini"));
    settings.RememberDefinition(1, "/d/first.ini");
    for (std::uint32_t crc = 2; crc < 2u + kMax; ++crc)
        settings.RememberDefinition(crc, QStringLiteral("/d/%1.ini").arg(crc));
    EXPECT_TRUE(settings.RememberedDefinition(0xA0000005u).isEmpty());
    EXPECT_EQ(settings.RememberedDefinition(2), QStringLiteral("/d/2.ini"));
    EXPECT_TRUE(settings.RememberedDefinition(1).isEmpty()) << "the oldest went";

    // Remembered again, an entry is the newest, and keeps its one place.
    settings.RememberDefinition(2, "/d/again.ini");
    settings.RememberDefinition(2, "/d/again.ini");
    settings.RememberDefinition(5000, "/d/new.ini");
    EXPECT_EQ(settings.RememberedDefinition(2), QStringLiteral("/d/again.ini"));
    EXPECT_TRUE(settings.RememberedDefinition(3).isEmpty());
    EXPECT_EQ(settings.RememberedDefinition(4), QStringLiteral("/d/4.ini"));
    file.beginGroup("DefinitionByRomCRC32");
    EXPECT_EQ(file.childKeys().size(), kMax + 1) << "the entries and their order";
    file.endGroup();
    file.sync();
    QSettings reread(path, QSettings::NativeFormat);
    EXPECT_EQ(EditorSettings(reread).RememberedDefinition(5000), QStringLiteral("/d/new.ini"));
}

} // namespace
} // namespace quelmo::testing
