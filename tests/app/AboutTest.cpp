// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QEnterEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <vector>

using quelmo::HyperlinkLabel;
using quelmo::TfrmAbout;

namespace {

// Drives the About box and its link label as real Qt widgets and checks layout, keys, clicks,
// hover colours, centring and clean-up. Parts are looked up by object name through child, which
// records a missing one as a failure but still returns null, so a test asserts the pointer where
// it must stop. Clicks on the link go to an opener set by the test, which records the addresses
// instead of opening them. The modal case is steered from a timer, because the call under test
// blocks until the box is closed.
template <typename T> T* child(const QWidget& parent, const char* name) {
    T* found = parent.findChild<T*>(name);
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// sendEvent delivers synchronously, so the widget has already reacted when this returns. The real
// pointer stays where it is, and no window needs to be shown.
void hover(QWidget* widget) {
    QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), widget->mapToGlobal(QPointF(2, 2)));
    QCoreApplication::sendEvent(widget, &enter);
}

void unhover(QWidget* widget) {
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace

TEST(AboutBox, LayoutCaptionAndNames) {
    TfrmAbout about(nullptr);
    EXPECT_EQ(about.objectName(), "frmAbout");
    EXPECT_EQ(about.windowTitle(), "About Quelmo");
    EXPECT_EQ(about.minimumSize(), QSize(361, 212));
    EXPECT_EQ(about.maximumSize(), QSize(361, 212));
    EXPECT_FALSE(about.isSizeGripEnabled());
    const Qt::WindowFlags flags = about.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowSystemMenuHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowContextHelpButtonHint));

    // The labels may grow to the right to fit their text, never shrink.
    const struct {
        const char* name;
        QRect geometry;
        // True checks position and height exactly but width only as a lower bound; false checks
        // the whole rectangle.
        bool growsToText;
    } controls[] = {
        {"lblTitle", {8, 8, 67, 13}, true},      {"lblDescription", {8, 32, 350, 143}, false},
        {"lblHomepage", {8, 184, 58, 13}, true}, {"lblLicence", {96, 184, 176, 13}, false},
        {"cmdOK", {280, 184, 75, 25}, false},
    };
    for (const auto& control : controls) {
        SCOPED_TRACE(control.name);
        const QWidget* widget = child<QWidget>(about, control.name);
        ASSERT_NE(widget, nullptr);
        if (!control.growsToText) {
            EXPECT_EQ(widget->geometry(), control.geometry);
            continue;
        }
        const auto* label = qobject_cast<const QLabel*>(widget);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->pos(), control.geometry.topLeft());
        EXPECT_EQ(label->height(), control.geometry.height());
        EXPECT_GE(label->width(), control.geometry.width());
        // Text width depends on the installed font, so the label is measured against its own
        // metrics as well as the nominal width.
        EXPECT_GE(label->width(), label->fontMetrics().horizontalAdvance(label->text()));
    }

    const QLabel* title = child<QLabel>(about, "lblTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Quelmo v1.0");
    EXPECT_TRUE(title->font().bold());
    // Only the weight is the title's own; family and size follow the application.
    EXPECT_EQ(title->font().family(), QApplication::font().family());

    // The licence in one line, between the link and the button, whole.
    const QLabel* licence = child<QLabel>(about, "lblLicence");
    ASSERT_NE(licence, nullptr);
    EXPECT_EQ(licence->text(), "Licence: GNU GPL v3 or later");
    EXPECT_LE(licence->fontMetrics().horizontalAdvance(licence->text()), licence->width());
    // QRect::right() is x + width - 1: the link at x 8 with its nominal width of 58 ends at 65.
    // With the licence at x 96, the link may grow until its right edge is 92, which is 85 pixels
    // wide.
    EXPECT_GE(licence->x(), child<QLabel>(about, "lblHomepage")->geometry().right() + 4);

    const QPushButton* ok = child<QPushButton>(about, "cmdOK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->text(), "OK");
    EXPECT_TRUE(ok->isDefault());

    const QLabel* description = child<QLabel>(about, "lblDescription");
    ASSERT_NE(description, nullptr);
    EXPECT_FALSE(description->font().bold());
    const QStringList lines = description->text().split('\n');
    ASSERT_EQ(lines.size(), 11);
    // Three paragraphs: the empty lines sit between them and nowhere else.
    for (int i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines[i].isEmpty(), i == 3 || i == 7) << "line " << i;
}

// Enter presses the default button wherever the focus is; Esc must not close
// the box, which QDialog would do on its own.
TEST(AboutBox, KeysThatCloseAndKeysThatDoNot) {
    const struct {
        const char* name;
        Qt::Key key;
        bool closes;
    } cases[] = {
        {"Return", Qt::Key_Return, true},
        {"keypad Enter", Qt::Key_Enter, true},
        {"Escape", Qt::Key_Escape, false},
    };
    for (const auto& keyCase : cases) {
        // A key sent to the button reaches the dialog only if the button leaves it unhandled, so
        // both routes are tried.
        for (const char* target : {"frmAbout", "cmdOK"}) {
            SCOPED_TRACE(std::string(keyCase.name) + " sent to " + target);
            // A fresh box for each pair, since an accepted one is already hidden.
            TfrmAbout about(nullptr);
            about.show();
            // findChild searches descendants only and would not find the box itself.
            QWidget* receiver =
                about.objectName() == target ? &about : about.findChild<QWidget*>(target);
            ASSERT_NE(receiver, nullptr);
            QSignalSpy accepted(&about, &QDialog::accepted);
            QSignalSpy rejected(&about, &QDialog::rejected);

            QTest::keyClick(receiver, keyCase.key);

            EXPECT_EQ(about.isVisible(), !keyCase.closes);
            // Exactly one signal: a key handled by both the button and the dialog would count
            // twice.
            EXPECT_EQ(accepted.count(), keyCase.closes ? 1 : 0);
            EXPECT_EQ(rejected.count(), 0);
        }
    }
}

// QDialog's own close handling goes through reject(), so a box that ignored Escape by swallowing
// reject() would no longer close here either.
TEST(AboutBox, CloseBoxStillCloses) {
    TfrmAbout about(nullptr);
    about.show();
    EXPECT_TRUE(about.close());
    EXPECT_FALSE(about.isVisible());
}

TEST(AboutBox, HomepageLinkCarriesTheConfiguredAddress) {
    TfrmAbout about(nullptr);
    about.show();
    auto* link = child<HyperlinkLabel>(about, "lblHomepage");
    ASSERT_NE(link, nullptr);
    EXPECT_FALSE(TfrmAbout::HomepageAddress().isEmpty());
    EXPECT_EQ(link->address(), TfrmAbout::HomepageAddress());

    std::vector<QUrl> opened;
    link->setOpener([&opened](const QUrl& url) {
        opened.push_back(url);
        return false; // a failed open must go unnoticed
    });
    QTest::mouseClick(link, Qt::LeftButton);
    // The second click shows that a failed open leaves the link working.
    QTest::mouseClick(link, Qt::LeftButton);

    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl(TfrmAbout::HomepageAddress()));
    EXPECT_TRUE(about.isVisible());
}

TEST(HyperlinkLabel, ColourAndUnderlineFollowThePointer) {
    HyperlinkLabel link("Homepage");
    // Reads the palette anew on each call, so it gives the colour of the moment.
    const auto colour = [&link] { return link.palette().color(QPalette::WindowText); };
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(colour(), QColor(0, 0, 128));
    EXPECT_FALSE(link.font().underline());

    // The second round shows that leaving restores the state fully and that entering works more
    // than once.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        hover(&link);
        EXPECT_EQ(colour(), QColor(0, 0, 255));
        EXPECT_TRUE(link.font().underline());
        unhover(&link);
        EXPECT_EQ(colour(), QColor(0, 0, 128));
        EXPECT_FALSE(link.font().underline());
    }
}

TEST(HyperlinkLabel, OnlyALeftClickInsideOpensTheAddressAsStored) {
    // No scheme or prefix is added, and the query and fragment survive.
    const QString address = "https://example.org/tsa/index.php?topic=7#news";
    const struct {
        const char* name;
        Qt::MouseButton button;
        QPoint release; // where the button comes up, in label pixels
        bool opens;
    } cases[] = {
        {"left click", Qt::LeftButton, {5, 5}, true},
        {"right click", Qt::RightButton, {5, 5}, false},
        {"middle click", Qt::MiddleButton, {5, 5}, false},
        {"dragged off before release", Qt::LeftButton, {80, 5}, false},
    };
    for (const auto& click : cases) {
        SCOPED_TRACE(click.name);
        HyperlinkLabel link("Homepage");
        // Sets the area that counts as inside: (5,5) lies in it, while x 80 is past the last
        // column, 57.
        link.setGeometry(0, 0, 58, 13);
        link.setAddress(address);
        std::vector<QUrl> opened;
        link.setOpener([&opened](const QUrl& url) {
            opened.push_back(url);
            return true;
        });

        QTest::mousePress(&link, click.button, {}, QPoint(5, 5));
        // The release is sent straight to the label even when its position is outside, as happens
        // while a widget holds the mouse during a drag.
        QTest::mouseRelease(&link, click.button, {}, click.release);

        ASSERT_EQ(opened.size(), click.opens ? 1u : 0u);
        if (click.opens) {
            EXPECT_EQ(opened[0].toString(), address);
        }
    }
}

TEST(AboutBox, CentresOnTheOwnerWindowWhereverItIs) {
    for (const QPoint ownerPos : {QPoint(0, 0), QPoint(300, 150), QPoint(37, 411)}) {
        SCOPED_TRACE(QString("owner at %1,%2").arg(ownerPos.x()).arg(ownerPos.y()).toStdString());
        QWidget owner;
        owner.setGeometry(QRect(ownerPos, QSize(480, 372)));
        // A child as the owner: the box centres on its window, not on the child.
        QWidget inner(&owner);
        inner.setGeometry(0, 0, 20, 20);
        owner.show();

        TfrmAbout about(&inner);
        about.CentreOn(&inner);
        about.show(); // the frame is known only once the window exists
        const QPoint offset = about.frameGeometry().center() - owner.frameGeometry().center();
        // One pixel of slack for rounding: a 480 wide owner leaves 119 pixels beside the 361 wide
        // box, which cannot be split evenly.
        EXPECT_LE(offset.manhattanLength(), 1);
    }
}

// ShowModal runs its own loop; the timer plays the user inside it.
TEST(AboutBox, ShowModalCentresRunsAndFreesTheBox) {
    QWidget owner;
    owner.setGeometry(200, 100, 480, 372);
    owner.show();

    // Stays false if the timer never finds the box. The offset alone would not show that, as it
    // starts at (0,0) and would pass.
    bool seen = false;
    QPoint offset;
    // Must be queued before ShowModal, which blocks; it fires once the modal loop handles events.
    QTimer::singleShot(0, [&] {
        // Found through the owner, so a box that failed to go modal still gets closed.
        auto* about = owner.findChild<TfrmAbout*>();
        if (about == nullptr)
            return;
        seen = about->isVisible() && QApplication::activeModalWidget() == about;
        // Measured before the click, which ends the modal loop and with it the box.
        offset = about->frameGeometry().center() - owner.frameGeometry().center();
        QTest::mouseClick(about->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    });

    TfrmAbout::ShowModal(&owner);

    EXPECT_TRUE(seen);
    EXPECT_LE(offset.manhattanLength(), 1);
    // The box must be gone as soon as the call returns, not linger as a child until the owner is
    // destroyed.
    EXPECT_TRUE(owner.findChildren<TfrmAbout*>().isEmpty());
}
