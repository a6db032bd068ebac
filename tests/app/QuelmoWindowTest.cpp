// SPDX-License-Identifier: GPL-3.0-or-later
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>

#include "FakeDialogs.h"
#include "nes/NesPalette.h"
#include "render/PatternTableImage.h"
#include "support/CaseName.h"
#include "views/ImageView.h"
#include "views/SheetDock.h"

namespace quelmo::testing {
namespace {

// Checks the main window from the outside: where its controls sit, which commands and keys it
// offers, and how opening, editing, saving and refused files affect it. The layout tests build
// their own window, while the editor tests share a fixture with scripted dialogs and temporary
// files. Such a test queues an answer, triggers the command that asks for it, then looks at the
// document, the drawn pixels or the saved bytes. Where nothing may change, it compares pictures of
// the client area from before and after. A few tests at the end of the first part check text
// helpers without a window.
QUELMO_PRINT_CASES_BY_NAME()

QRgb NesRgb(int number) {
    // Builds a table of its own, so that the expected colours do not come from the window under
    // test.
    NESPaletteTable palette{};
    BuildNESPalette(palette);
    // The alpha byte is set to match the opaque pixels that an RGB32 image returns.
    return palette[std::size_t(number)] | 0xFF000000u;
}

// Colours of pixel values 0..3 in the test definition.
const int kColourNumbers[4] = {0x0F, 0x16, 0x27, 0x30};

// A fixed format lets grabs be compared whole and pixel by pixel, whatever format the platform's
// pixmaps have.
QImage Grab(QWidget* widget) {
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

TEST(QuelmoWindowLayout, ControlsSitAtTheirPlacesAndWaitForEditing) {
    // As a first run finds it, whatever an earlier test left remembered.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, "Quelmo", "Quelmo").clear();
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    // The spy is connected before the window is shown, so the signal cannot be missed.
    QSignalSpy painted(&window, &TfrmQuelmo::FirstFramePainted);
    window.show();
    // Waiting runs the event loop. The lookups below depend on it, because controls such as
    // cbBlock are made after the first frame.
    ASSERT_TRUE(painted.wait(5000)) << "no first frame";
    // Shown as "Quelmo - The NES TSA Editor"; "[*]" becomes "*" with unsaved changes.
    EXPECT_EQ(window.windowTitle(), "Quelmo - The NES TSA Editor[*]");
    EXPECT_FALSE(window.isWindowModified());
    EXPECT_EQ(window.ClientArea->size(), QSize(480, 353));
    struct Place {
        const char* name;
        QRect geometry;
    };
    // Positions are relative to the client area. The palette columns are 32 pixels apart: the
    // fourth swatch is at 352 + 3 * 32 = 448 and the third box at 352 + 2 * 32 = 416.
    const Place places[] = {
        {"lblGameName", {0, 0, 480, 13}},       {"lblTSABlock", {8, 16, 58, 13}},
        {"imgTSABlock", {8, 32, 128, 128}},     {"imgPatternTable", {216, 32, 256, 256}},
        {"cmdPreviousBlock", {8, 296, 33, 25}}, {"cbBlock", {48, 296, 145, 21}},
        {"cmdNext", {200, 296, 33, 25}},        {"imgPalette1", {352, 296, 25, 25}},
        {"imgPalette4", {448, 296, 25, 25}},    {"txtPal1", {352, 328, 25, 21}},
        {"txtPal3", {416, 328, 25, 21}},
    };
    for (const Place& place : places) {
        auto* w = window.ClientArea->findChild<QWidget*>(QString::fromLatin1(place.name));
        ASSERT_NE(w, nullptr) << place.name;
        EXPECT_EQ(w->geometry(), place.geometry) << place.name;
        // isHidden asks about the widget itself and not its parents, so it shows that the control
        // was hidden on purpose inside a visible window.
        EXPECT_TRUE(w->isHidden()) << place.name;
    }
    // The window's own status bar, right under the client area.
    EXPECT_EQ(QRect(window.ClientArea->mapFrom(&window, window.StatusBar->pos()),
                    window.StatusBar->size()),
              QRect(0, 353, 480, 19));
    EXPECT_TRUE(window.StatusBar->isVisible());
    EXPECT_EQ(window.StatusPanel->text(), "ROM Not Loaded");
    // A palette byte is two hex digits.
    EXPECT_EQ(window.txtPal[0]->maxLength(), 2);
}

// The program gives the window the large sizes of its icon, and the hidden
// pattern table label its width, once the first frame is painted: that must
// come, and once. The controls that wait for editing are made then too, so
// that the first frame does not wait for them.
TEST(QuelmoWindowLayout, TheFirstFrameIsFollowedByWhatItDidNotShow) {
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    EXPECT_EQ(window.ClientArea->findChild<QComboBox*>(), nullptr);
    // The panel's contents are there only when the last run left it shown.
    EXPECT_EQ(window.dckSheets->HasContent(), !window.dckSheets->isHidden());
    QSignalSpy painted(&window, &TfrmQuelmo::FirstFramePainted);
    window.show();
    ASSERT_TRUE(painted.wait(5000)) << "no first frame";
    ASSERT_NE(window.cbBlock, nullptr);
    EXPECT_TRUE(window.cbBlock->isHidden());
    EXPECT_TRUE(window.dckSheets->HasContent());
    EXPECT_GE(window.lblPatternTable->width(), window.lblPatternTable->sizeHint().width());
    // Forces another paint, and processing events lets any queued signal arrive. A window that
    // announced every paint would be counted twice here.
    window.repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(painted.count(), 1);
}

TEST(QuelmoWindowLayout, MenusAndShortcutsMatchTheirTables) {
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    struct Item {
        const char* name;
        QKeySequence keys;
        bool enabled;
    };
    // The last column is the state with no file open: opening, zooming and the panels work, while
    // commands that need a ROM or a definition wait.
    const Item items[] = {
        {"actOpenTSADefFiles", QKeySequence(Qt::CTRL | Qt::Key_T), true},
        {"actOpenROM", QKeySequence(Qt::CTRL | Qt::Key_O), true},
        {"actSaveROM", QKeySequence(Qt::CTRL | Qt::Key_S), false},
        {"mnuSaveCurrentPaletteConfig", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_S), false},
        {"mnuExit", QKeySequence(Qt::CTRL | Qt::Key_X), true},
        {"actShowAboutForm", QKeySequence(), true},
        {"actCopyBlock", QKeySequence(Qt::CTRL | Qt::Key_C), false},
        {"actPasteBlock", QKeySequence(Qt::CTRL | Qt::Key_V), false},
        {"actFillBlock", QKeySequence(Qt::CTRL | Qt::Key_L), false},
        {"actNextBlock", QKeySequence(Qt::CTRL | Qt::Key_Right), false},
        {"actPreviousBlock", QKeySequence(Qt::CTRL | Qt::Key_Left), false},
        {"actCheckDefinition", QKeySequence(Qt::CTRL | Qt::Key_K), false},
        {"actTestInEmulator", QKeySequence(Qt::Key_F5), false},
        {"actBlockSheet", QKeySequence(Qt::Key_F2), true},
        {"actRooms", QKeySequence(Qt::Key_F3), false},
        {"actBytes", QKeySequence(Qt::Key_F6), true},
        {"actNextRoom", QKeySequence(Qt::ALT | Qt::Key_Right), false},
        {"actFindUses", QKeySequence(Qt::CTRL | Qt::Key_F), false},
        {"actZoomIn", QKeySequence(Qt::CTRL | Qt::Key_Equal), true},
        {"actZoomOut", QKeySequence(Qt::CTRL | Qt::Key_Minus), true},
        {"actActualSize", QKeySequence(Qt::CTRL | Qt::Key_0), true},
        {"actPalette2", QKeySequence(Qt::ALT | Qt::Key_2), false},
        {"actGiveBlockPalette", QKeySequence(Qt::CTRL | Qt::Key_P), false},
        {"actGiveQuarterPalette3", QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_4), false},
    };
    for (const Item& item : items) {
        auto* action = window.findChild<QAction*>(QString::fromLatin1(item.name));
        ASSERT_NE(action, nullptr) << item.name;
        EXPECT_EQ(action->shortcut(), item.keys) << item.name;
        EXPECT_EQ(action->isEnabled(), item.enabled) << item.name;
    }
    // shortcut() returns the first key alone, so the full list is compared. Its order counts: the
    // first key is the primary one, which menus show.
    EXPECT_EQ(window.Action("actRedo")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
                                   QKeySequence(Qt::CTRL | Qt::Key_Y)}));
    EXPECT_FALSE(window.Action("mnuSaveROM")->isEnabled());
    EXPECT_TRUE(window.Action("mnuSaveROM")->text().startsWith("Save ROM"));
    // A menu is shown or hidden in the menu bar through its menuAction, so that is where its
    // visibility is read.
    EXPECT_FALSE(window.Menu("mnuTools")->menuAction()->isVisible());
    EXPECT_EQ(window.Action("mnuAbout")->text(), "About...");
}

// A key bound to two commands would run neither: Qt finds it ambiguous.
TEST(QuelmoWindowLayout, NoTwoCommandsShareAKey) {
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    QHash<QKeySequence, QString> owners;
    // findChildren searches the whole object tree, so actions owned by menus and panels are
    // compared as well as the window's own.
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts()) {
            // value() gives an empty string for a key not met before, so a non-empty owner means
            // another entry has already claimed the key.
            const QString owner = owners.value(keys);
            EXPECT_TRUE(owner.isEmpty())
                << keys.toString().toStdString() << ": " << owner.toStdString() << " and "
                << action->objectName().toStdString();
            owners.insert(keys, action->objectName());
        }
}

// Commands are found by name (TfrmQuelmo::Action, and the tests' Trigger):
// two of one name would hide one of them.
TEST(QuelmoWindowLayout, NoTwoCommandsShareAName) {
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    QSet<QString> names;
    for (const QAction* action : window.findChildren<QAction*>()) {
        const QString name = action->objectName();
        // Separators and nameless actions are not looked up by name, and several of them may
        // exist.
        if (name.isEmpty() || action->isSeparator())
            continue;
        EXPECT_FALSE(names.contains(name)) << name.toStdString();
        names.insert(name);
    }
    // Shows that the walk found real commands; with no actions at all the loop would pass without
    // checking anything.
    EXPECT_TRUE(names.contains("actSaveROM"));
}

// The keys each document lists for the window's commands: the manual page's
// KEYS section, one ".B" line per command with several keys separated by
// "\fR, \fB"; the README's key table, one row per command with several keys
// separated by ", " or " / ".
QStringList ManualPageKeys(const QString& text) {
    // The leading line break ties the match to the start of a line. Searching for the next heading
    // from start + 1 keeps this heading from being found as its own end.
    const qsizetype start = text.indexOf(QStringLiteral("\n.SH KEYS\n"));
    // The text starts one past the line break, so the length reaches the break before the next
    // heading. With start 100 and the next heading found at 300, it takes the 200 characters from
    // 101 to 300. A missing heading gives an empty section and so an empty list, which the test
    // reports.
    const QString section =
        start < 0 ? QString()
                  : text.mid(start + 1, text.indexOf(QStringLiteral("\n.SH "), start + 1) - start);
    QStringList listed;
    // Takes the three characters ".B " off and splits the rest, so ".B Ctrl+Shift+Z\fR, \fBCtrl+Y"
    // yields two keys.
    for (const QString& line : section.split(u'\n'))
        if (line.startsWith(QStringLiteral(".B ")))
            listed += line.mid(3).split(QStringLiteral("\\fR, \\fB"));
    return listed;
}

QStringList ReadmeKeys(const QString& text) {
    const qsizetype start = text.indexOf(QStringLiteral("\n### Keys\n"));
    // A heading of any level ends the section here, since the search is for a line that begins
    // with '#'.
    const QString section =
        start < 0 ? QString()
                  : text.mid(start + 1, text.indexOf(QStringLiteral("\n#"), start + 1) - start);
    QStringList listed;
    for (const QString& line : section.split(u'\n')) {
        // Skips prose and a ruler row such as "|---|". A header row that begins with "| " is taken
        // in too, which does no harm because the list is searched for known keys.
        if (!line.startsWith(QStringLiteral("| ")))
            continue;
        // Field 0 is the empty text before the first bar, so field 1 is the first cell: "| Ctrl+Z
        // / F2 | Undo |" gives "Ctrl+Z / F2".
        const QString keys = line.section(u'|', 1, 1).trimmed();
        for (const QString& part : keys.split(QStringLiteral(", ")))
            listed += part.split(QStringLiteral(" / "));
    }
    return listed;
}

// Pairs a document with the function that can read its layout, so one test body serves both
// documents.
struct KeyListCase {
    const char* name;
    const char* path;
    QStringList (*keys)(const QString& text);
};

class KeyLists : public ::testing::TestWithParam<KeyListCase> {};

// Every key of the window's commands is in the document's list of keys.
TEST_P(KeyLists, NameEveryShortcutOfTheWindow) {
    QFile file(QString::fromUtf8(GetParam().path));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QStringList listed = GetParam().keys(QString::fromUtf8(file.readAll()));
    // Stops at a renamed or missing section with one clear message, instead of a failure for each
    // shortcut.
    ASSERT_FALSE(listed.isEmpty()) << "no list of keys found";
    TfrmQuelmo window(std::make_unique<FakeDialogs>());
    // The check goes one way: a shortcut missing from the document fails, while a listed key that
    // the window lacks goes unnoticed. PortableText gives the same key names on each platform and
    // in each language.
    for (const QAction* action : window.findChildren<QAction*>())
        for (const QKeySequence& keys : action->shortcuts())
            EXPECT_TRUE(listed.contains(keys.toString(QKeySequence::PortableText)))
                << keys.toString().toStdString() << " of " << action->objectName().toStdString();
}

// The paths come from macros that the build must define.
INSTANTIATE_TEST_SUITE_P(Documents, KeyLists,
                         ::testing::Values(KeyListCase{"ManualPage", QUELMO_MANUAL_PAGE,
                                                       ManualPageKeys},
                                           KeyListCase{"Readme", QUELMO_README, ReadmeKeys}),
                         CaseName());

TEST_F(EditorTest, EitherOrderOfOpeningGivesTheSameEditor) {
    OpenRom(romPath);
    EXPECT_TRUE(window->imgTSABlock->isHidden()) << "one file alone starts nothing";
    // The ROM has been opened, yet the panel keeps this text: the file name appears when editing
    // starts, which takes both files.
    EXPECT_EQ(window->StatusPanel->text(), "ROM Not Loaded");
    EXPECT_FALSE(window->Action("actSaveROM")->isEnabled());
    OpenDefinition(definitionPath);
    // The grab is a copy held by the test, so it outlives the window it was taken from.
    const QImage romFirst = Grab(window->ClientArea);

    window.reset();
    SetUp(); // a fresh window, the other way round
    OpenDefinition(definitionPath);
    EXPECT_TRUE(window->imgTSABlock->isHidden());
    OpenRom(romPath);
    EXPECT_EQ(Grab(window->ClientArea), romFirst);
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

// Files given on the command line start editing before the first frame;
// the controls that wait for editing are made then, in their places.
TEST_F(EditorTest, EditingCanStartBeforeTheFirstFrame) {
    NewWindowNotShown();
    OpenBoth();
    ASSERT_NE(window->cbBlock, nullptr);
    EXPECT_EQ(window->cbBlock->count(), 16);
    EXPECT_EQ(window->cbBlock->geometry(), QRect(48, 296, 145, 21));
    EXPECT_EQ(window->txtPal[3]->text(), "30");
    ShowFirstFrame();
    EXPECT_TRUE(window->cbBlock->isVisible());
    EXPECT_TRUE(window->imgTSABlock->isVisible());
    EXPECT_FALSE(window->lblDefinitionHint->isVisible());
    EXPECT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
}

TEST_F(EditorTest, StartingToEditShowsBlockZeroAndTheFileNames) {
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    // The requests are in the order OpenBoth makes them, the definition first and the ROM second.
    EXPECT_EQ(dialogs->requests[0].title, "Please select a TSA Definition file");
    EXPECT_EQ(dialogs->requests[0].filter, "INI Files (*.ini)");
    EXPECT_EQ(dialogs->requests[1].title, "Please select a NES ROM");
    EXPECT_EQ(dialogs->requests[1].filter, "NES ROM (*.nes)");
    EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 00");
    EXPECT_GE(window->lblTSABlock->width(), window->lblTSABlock->sizeHint().width());
    ASSERT_EQ(window->cbBlock->count(), 16);
    EXPECT_EQ(window->cbBlock->itemText(10), "0A");
    EXPECT_EQ(window->cbBlock->currentIndex(), 0);
    EXPECT_EQ(window->StatusPanel->text(), "game.nes");
    EXPECT_EQ(window->lblGameName->text(), "Test Quest");
    EXPECT_TRUE(window->lblGameName->toolTip().isEmpty());
    EXPECT_TRUE(window->Action("actSaveROM")->isEnabled());
    EXPECT_TRUE(window->Action("mnuSaveROM")->isEnabled());
    EXPECT_TRUE(window->Action("mnuSaveCurrentPaletteConfig")->isEnabled());
    EXPECT_EQ(window->txtPal[0]->text(), "0F");
    EXPECT_EQ(window->txtPal[3]->text(), "30");
    EXPECT_EQ(window->imgPalette[1]->toolTip(), "$16");
    // Block 0 holds tiles 0..3, whose pixels have values 0..3.
    EXPECT_EQ(window->imgTSABlock->size(), QSize(32, 32));
    // A 2 by 2 block of 8-pixel tiles drawn at double size is 32 pixels wide, 16 to a cell. The
    // four corners therefore lie in four different cells and show four different colours.
    const QImage block = Grab(window->imgTSABlock);
    EXPECT_EQ(block.pixel(0, 0), NesRgb(kColourNumbers[0]));
    EXPECT_EQ(block.pixel(31, 0), NesRgb(kColourNumbers[1]));
    EXPECT_EQ(block.pixel(0, 31), NesRgb(kColourNumbers[2]));
    EXPECT_EQ(block.pixel(31, 31), NesRgb(kColourNumbers[3]));
}

TEST_F(EditorTest, GameNameFallsBackToTheRomNameAndNamesTheLevel) {
    // There is no GameName, so the label takes the ROM's file name and adds the level's name. The
    // lone byte E9 is not valid UTF-8 and is read as Windows-1252. The count of 3 shows that the
    // keys of the level's section are in use.
    definitionPath = dir.Write("levels.ini", "[General]\nNumberOfLevels=2\nTSADataHeight=2\n"
                                             "TSADataWidth=2\n[Level0]\nLevelName=Caf\xE9\n"
                                             "PatternTableLocation=50\nTSADataLocation=10\n"
                                             "NumberOfBlocksToLoad=3\n");
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    EXPECT_EQ(window->lblGameName->text(), QString::fromUtf8("game.nes - Caf\u00e9"));
    EXPECT_EQ(window->cbBlock->count(), 3);
}

// A name of megabytes froze the window while the label laid it out.
TEST_F(EditorTest, AVeryLongGameNameIsCutInTheLabelAndWholeInItsTooltip) {
    // 1 << 20 is 1048576 characters, a little over a million.
    const std::string name(1 << 20, 'N');
    definitionPath = dir.Write("long.ini", "[General]\nGameName=" + name +
                                               "\nTSADataHeight=2\nTSADataWidth=2\n"
                                               "PatternTableLocation=50\nTSADataLocation=10\n"
                                               "NumberOfBlocksToLoad=3\n");
    OpenBoth();
    ASSERT_TRUE(dialogs->errors.isEmpty()) << dialogs->errors.join('\n').toStdString();
    // The ellipsis counts towards the limit: one character fewer than kShownNameCharacters is
    // kept, and the ellipsis takes the last place.
    EXPECT_EQ(window->lblGameName->text(),
              QString(kShownNameCharacters - 1, QChar('N')) + QChar(0x2026));
    EXPECT_EQ(window->lblGameName->toolTip(), QString::fromStdString(name));
    // The ROM's name fits, and a tooltip is given just where text was cut.
    EXPECT_TRUE(window->StatusPanel->toolTip().isEmpty());
}

TEST_F(EditorTest, CancelledDialogsChangeNothing) {
    // An empty string is how the scripted dialog reports that the user cancelled.
    dialogs->answers.push_back(QString());
    Trigger(*window, "actOpenROM");
    EXPECT_TRUE(window->Document().RomFileName().isEmpty());
    OpenBoth();
    // Picks tile 34 first. Opening a file resets the selection to tile 0, so a cancel handled as
    // an open would show in the checks below.
    window->imgPatternTableMouseUp(40, 40);
    const QImage before = Grab(window->ClientArea);
    dialogs->answers.push_back(QString());
    Trigger(*window, "actOpenTSADefFiles");
    dialogs->answers.push_back(QString());
    Trigger(*window, "actOpenROM");
    EXPECT_EQ(Grab(window->ClientArea), before);
    EXPECT_EQ(window->Document().SelectedTile(), 16 * 2 + 2);
    EXPECT_TRUE(dialogs->errors.isEmpty());
}

TEST_F(EditorTest, PickingATileMovesTheFrameAndCellEditsUseIt) {
    OpenBoth();
    // Cells of the table are 16 pixels wide on screen: 37 / 16 is column 2 and 100 / 16 is row 6,
    // so the tile is 6 * 16 + 2 = 98. TileCorner counts undoubled pixels, hence 2 * 8 = 16 and 6 *
    // 8 = 48.
    QTest::mouseClick(window->imgPatternTable, Qt::LeftButton, {}, QPoint(37, 100));
    EXPECT_EQ(window->Document().SelectedTile(), 98);
    EXPECT_EQ(TileCorner(window->Document().SelectedTile()).x, 16);
    EXPECT_EQ(TileCorner(window->Document().SelectedTile()).y, 48);
    const QImage table = Grab(window->imgPatternTable);
    const QRgb red = qRgb(255, 0, 0);
    EXPECT_EQ(table.pixel(32, 96), red);                             // frame corner, doubled
    EXPECT_EQ(table.pixel(47, 111), red);                            // opposite corner
    EXPECT_EQ(table.pixel(40, 104), NesRgb(kColourNumbers[98 % 4])); // inside shows the tile
    EXPECT_EQ(table.pixel(0, 0), NesRgb(kColourNumbers[0]));         // old frame is gone

    // The right button edits too; (17, 5) with zoom 2 is row 0, column 1.
    QTest::mouseClick(window->imgTSABlock, Qt::RightButton, {}, QPoint(17, 5));
    EXPECT_EQ(window->Document().TSABlocks()[0][0][1], 98);
    EXPECT_EQ(window->Document().TSABlocks()[0][0][0], 0);
    const QImage block = Grab(window->imgTSABlock);
    EXPECT_EQ(block.pixel(20, 4), NesRgb(kColourNumbers[98 % 4]));
    // The ROM image still holds the tile number it was read with. The edit lives in the decoded
    // block table until Save ROM writes it.
    EXPECT_EQ(window->Document().RomData()[std::size_t(kBlocksAt + 1)], 1)
        << "only the table changes";
}

// A press in a view and its release outside it (the view keeps the mouse).
TEST_F(EditorTest, ReleasesOutsideTheViewsDoNothing) {
    OpenBoth();
    // Selects a tile other than 0, so that a pick or an edit made by mistake would leave a visible
    // trace.
    QTest::mouseClick(window->imgPatternTable, Qt::LeftButton, {}, QPoint(37, 100));
    // The view is 256 pixels square, so 255 is the last coordinate inside and 256 the first one
    // outside.
    const QPoint outsideTable[] = {{-1, 5}, {5, -3}, {256, 0}, {0, 256}};
    for (const QPoint& p : outsideTable) {
        // The press lands on tile 0, so the final check for tile 98 also shows that a press alone
        // picks nothing.
        QTest::mousePress(window->imgPatternTable, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(window->imgPatternTable, Qt::LeftButton, {}, p);
    }
    const QPoint outsideBlock[] = {{-1, 5}, {5, -1}, {32, 5}, {5, 32}};
    for (const QPoint& p : outsideBlock) {
        // The press is over the top left cell, which must keep its 0: cells are changed on
        // release, and here the release falls outside the 32 by 32 view.
        QTest::mousePress(window->imgTSABlock, Qt::LeftButton, {}, QPoint(3, 3));
        QTest::mouseRelease(window->imgTSABlock, Qt::LeftButton, {}, p);
    }
    EXPECT_EQ(window->Document().SelectedTile(), 98);
    EXPECT_EQ(window->Document().TSABlocks()[0][0][0], 0);
    EXPECT_EQ(window->Document().TSABlocks()[0][1][1], 3);
}

TEST_F(EditorTest, SaveRomWritesExactlyTheEditedBytes) {
    OpenBoth();
    // The last pixel of the table is column 15 of row 15, which is tile 15 * 16 + 15 = 255, the
    // 0xFF expected below. The cell clicked next is the fourth byte of block 0, hence the offset
    // of 3.
    window->imgPatternTableMouseUp(255, 255);
    window->imgTSABlockMouseUp(31, 31); // bottom-right cell of block 0
    Trigger(*window, "actSaveROM");
    EXPECT_EQ(dialogs->messages, QStringList{"Changes saved."});
    std::string expected = MakeRom();
    expected[std::size_t(kBlocksAt + 3)] = char(0xFF);
    EXPECT_EQ(ReadFileBytes(romPath), expected);
}

TEST_F(EditorTest, MalformedDefinitionKeepsTheOneInUse) {
    OpenBoth();
    // Puts tile 0 where tile 0 already is, so the block table keeps its values.
    window->imgTSABlockMouseUp(0, 0);
    // The good TSADataLocation stands before the bad palette byte. A definition taken over key by
    // key would leave 0x20 behind, while the check below wants 0x10.
    const QString bad = dir.Write("bad.ini", "[General]\nTSADataLocation=20\nPaletteByte1=0x0F\n");
    OpenDefinition(bad);
    EXPECT_EQ(dialogs->errors, QStringList{"'$0x0F' is not a valid integer value."});
    EXPECT_EQ(window->Document().DefinitionFileName(),
              QFileInfo(definitionPath).absoluteFilePath());
    EXPECT_EQ(window->Document().TSADataFile().TSADataLocation, 0x10);
    // Editing must go on with the kept definition: the edit has to be saved at the old table's
    // place.
    window->imgPatternTableMouseUp(16, 0); // tile 1
    window->imgTSABlockMouseUp(0, 0);
    Trigger(*window, "actSaveROM");
    std::string expected = MakeRom();
    expected[std::size_t(kBlocksAt)] = 1;
    EXPECT_EQ(ReadFileBytes(romPath), expected);
}

TEST_F(EditorTest, FailedRomOpenKeepsTheRomInUse) {
    OpenBoth();
    // A copy, so the later comparison is with the bytes as they were and not with the live image.
    const RomImage before = window->Document().RomData();
    OpenRom(dir.Path("missing.nes"));
    // Stops here unless there is exactly one error, because the next lines index the list.
    ASSERT_EQ(dialogs->errors.size(), 1);
    EXPECT_TRUE(dialogs->errors[0].startsWith("Cannot open file "))
        << dialogs->errors[0].toStdString();
    EXPECT_TRUE(dialogs->errors[0].endsWith("missing.nes."));
    EXPECT_EQ(window->Document().RomFileName(), QFileInfo(romPath).absoluteFilePath());
    EXPECT_EQ(window->Document().RomData(), before);
    EXPECT_EQ(window->StatusPanel->text(), "game.nes");
}

TEST_F(EditorTest, ReopeningStartsAgainAtBlockZeroAndTileZero) {
    OpenBoth();
    // Moves everything off its starting value first: tile 6 * 16 + 6 = 102 is picked, then block 1
    // is shown.
    window->imgPatternTableMouseUp(100, 100);
    Trigger(*window, "actNextBlock");
    window->imgTSABlockMouseUp(0, 0); // not written back: a re-open discards it
    // The edit above is unsaved, so opening a ROM asks about it; the answer must be waiting.
    dialogs->saveAnswers.push_back(Dialogs::SaveChoice::Discard);
    OpenRom(romPath);
    EXPECT_EQ(window->Document().CurrentBlock(), 0);
    EXPECT_EQ(window->Document().SelectedTile(), 0);
    EXPECT_EQ(window->Document().SelectionColumns(), 1);
    EXPECT_EQ(window->Document().SelectionRows(), 1);
    EXPECT_EQ(window->cbBlock->currentIndex(), 0);
    // Block 1 of 2 by 2 cells starts with tile 4, as read from the file, and the discarded edit is
    // gone.
    EXPECT_EQ(window->Document().TSABlocks()[1][0][0], 4);
}

TEST_F(EditorTest, EmptyBlockTableShowsNothingToEdit) {
    // A count of zero is accepted, unlike a negative one: editing starts with no block to show.
    definitionPath = dir.Write("none.ini", "[General]\nNumberOfBlocksToLoad=0\n");
    OpenBoth();
    EXPECT_TRUE(dialogs->errors.isEmpty());
    EXPECT_EQ(window->cbBlock->count(), 0);
    EXPECT_EQ(window->lblTSABlock->text(), "TSA Block: 00");
    EXPECT_TRUE(window->imgTSABlock->Image().isNull());
    // With no block to act on, the click and both step commands must do nothing, without an error
    // and without moving the current block off 0.
    window->imgTSABlockMouseUp(0, 0);
    Trigger(*window, "actNextBlock");
    Trigger(*window, "actPreviousBlock");
    EXPECT_TRUE(dialogs->errors.isEmpty());
    EXPECT_EQ(window->Document().CurrentBlock(), 0);
}

TEST_F(EditorTest, NegativeBlockCountIsARangeError) {
    definitionPath = dir.Write("neg.ini", "[General]\nNumberOfBlocksToLoad=-1\n");
    OpenBoth();
    // Two files are opened but one error is expected, so the bad count must not be reported twice.
    EXPECT_EQ(dialogs->errors, QStringList{"Range check error."});
}

TEST_F(EditorTest, SaveCommandsWaitForEditing) {
    // Key shortcuts reach a command only while the window is active, so without this wait the
    // silence checked below would prove nothing.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    OpenDefinition(definitionPath);
    // With the definition alone open, both save commands are disabled and their keys must stay
    // silent. The same Ctrl+S works once the ROM is open too.
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_TRUE(dialogs->messages.isEmpty());
    EXPECT_TRUE(dialogs->errors.isEmpty());
    OpenRom(romPath);
    QTest::keyClick(window.get(), Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(dialogs->messages, QStringList{"Changes saved."});
}

TEST_F(EditorTest, HelpAboutShowsTheAboutBoxAndExitEndsTheProgram) {
    Trigger(*window, "mnuAbout");
    EXPECT_EQ(dialogs->aboutShown, 1);
    Trigger(*window, "mnuExit");
    EXPECT_EQ(exits, 1);
}

// The last character decides: a letter or digit gets a full stop, other endings stay as they are,
// and an empty text has no last character and stays empty.
TEST(ErrorBoxText, AddsAFullStopAfterLettersAndDigitsOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"Range check error", "Range check error."},
                 {"Cannot open file a.nes", "Cannot open file a.nes."},
                 {"'$zz' is not a valid integer value", "'$zz' is not a valid integer value."},
                 {"Done.", "Done."},
                 {"Oops!", "Oops!"},
                 {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(ErrorBoxText(QString::fromLatin1(c.in)), QString::fromLatin1(c.out)) << c.in;
}

// C3 A9 is valid UTF-8 for é, while a lone E9 is not and falls back to Windows-1252. The bytes 80
// and 99 tell that code page from Latin-1, which has control characters there instead of the euro
// and trade mark signs.
TEST(DecodeName, Utf8WhenValidElseWindows1252) {
    EXPECT_EQ(DecodeName("Caf\xC3\xA9"), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(DecodeName("Caf\xE9"), QString::fromUtf8("Caf\u00e9"));
    EXPECT_EQ(DecodeName("\x80 \x99"), QString::fromUtf8("\u20ac \u2122"));
}

// Two digits is a minimum and not a fixed width: 10 is padded to "0A", while 256 grows to "100".
TEST(BlockNumberText, UpperCaseHexWithAtLeastTwoDigits) {
    EXPECT_EQ(BlockNumberText(0), "00");
    EXPECT_EQ(BlockNumberText(10), "0A");
    EXPECT_EQ(BlockNumberText(255), "FF");
    EXPECT_EQ(BlockNumberText(256), "100");
}

} // namespace
} // namespace quelmo::testing

namespace quelmo::testing {
namespace {

// Opening is one transaction: a definition that fails anywhere in the start
// of editing leaves every view, command and the saved bytes as they were.
TEST_F(EditorTest, ARejectedDefinitionLeavesTheWindowAndTheSaveAsTheyWere) {
    // The first count is negative. The second, with four cells to a block, asks for 0x7FFFFFFC
    // cells: that still fits a signed 32-bit number, so it is refused for its size and not for its
    // sign.
    const char* const rejected[] = {
        "[General]\nTSADataLocation=10\nNumberOfBlocksToLoad=-1\n",
        "[General]\nTSADataLocation=10\nTSADataHeight=2\nTSADataWidth=2\n"
        "NumberOfBlocksToLoad=$1FFFFFFF\n",
    };
    OpenBoth();
    // Moves to block 1 and edits it, so that a window reset by a failed opening would differ from
    // the grab in its block, its picked tile and its cell.
    Trigger(*window, "actNextBlock");
    window->imgPatternTableMouseUp(16, 0); // tile 1
    window->imgTSABlockMouseUp(0, 0);
    const QImage before = Grab(window->ClientArea);
    for (const char* definition : rejected) {
        SCOPED_TRACE(definition);
        dialogs->errors.clear();
        // The unsaved edit raises the question on each pass, so each pass queues its own answer.
        // Discard is chosen, yet the edit must survive, because the opening it was given for
        // fails.
        dialogs->saveAnswers.push_back(Dialogs::SaveChoice::Discard);
        OpenDefinition(dir.Write("bad.ini", definition));
        EXPECT_EQ(dialogs->errors.size(), 1);
        EXPECT_EQ(Grab(window->ClientArea), before);
        EXPECT_EQ(window->cbBlock->count(), 16);
        EXPECT_EQ(window->cbBlock->currentIndex(), 1);
        EXPECT_TRUE(window->Action("actSaveROM")->isEnabled());
    }
    // Saving shows that the definition and the edits in use are still the old ones, not just that
    // the views look the same.
    Trigger(*window, "actSaveROM");
    EXPECT_EQ(dialogs->messages, QStringList{"Changes saved."});
    std::string expected = MakeRom();
    // Block 1 follows the four cells of block 0, so its first cell is at offset 4.
    expected[std::size_t(kBlocksAt + 4)] = 1;
    EXPECT_TRUE(ReadFileBytes(romPath) == expected) << "only the one edit is saved";
}

} // namespace
} // namespace quelmo::testing
