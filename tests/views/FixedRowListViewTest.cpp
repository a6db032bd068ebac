// SPDX-License-Identifier: GPL-3.0-or-later
#include <cstdlib>

#include <QAbstractListModel>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "support/CaseName.h"
#include "views/FixedRowListView.h"

namespace quelmo::testing {
namespace {

// Drives FixedRowListView, a list whose rows all share one height, through real Qt events and
// layout. The fixture shows it over a CountModel with a viewport of exactly ten rows, so the
// expected rows and scroll values follow from simple sums. Keys, scrolling and hit tests run as
// tables of cases. Single tests cover font changes, a million rows, accessibility and use as a
// combo box's popup. Show has to run before anything that needs the model or the viewport's size.
QUELMO_PRINT_CASES_BY_NAME()

// Rows numbered from 0, their texts made when asked for.
class CountModel : public QAbstractListModel {
  public:
    explicit CountModel(int rows) : rows_(rows) {}
    void SetRows(int rows) {
        // The count may change only between these two calls; the end of the reset is what tells
        // the view to drop its old range and current row.
        beginResetModel();
        rows_ = rows;
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // Rows have no children, as Qt expects of a flat list.
        return parent.isValid() ? 0 : rows_;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        // Other roles get an empty value, so font, colours and size hint are left to the view and
        // its delegate.
        return role == Qt::DisplayRole ? QVariant(QString::number(index.row())) : QVariant();
    }

  private:
    int rows_;
};

constexpr int kShown = 10; // rows the viewport holds

// A shown view whose viewport holds exactly kShown rows.
class FixedRowListViewTest : public ::testing::Test {
  protected:
    void Show(int rows) {
        model = std::make_unique<CountModel>(rows);
        view.setModel(model.get());
        // With no frame and no scroll bars the viewport fills the whole view, so resizing the view
        // to ten row heights sets the viewport to the same.
        view.setFrameStyle(QFrame::NoFrame);
        view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view.resize(120, kShown * view.RowHeight());
        view.show();
        // Geometry is dependable only once the window is exposed. A failed ASSERT leaves just
        // Show, not the test that called it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
        ASSERT_EQ(view.viewport()->height(), kShown * view.RowHeight());
    }
    QModelIndex Row(int row) const { return model->index(row, 0); }
    // The row shown at the top of the viewport.
    int TopRow() const { return view.indexAt(QPoint(0, 0)).row(); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        // Delivered at once and straight to the view, so the result can be checked on the next
        // line and keyboard focus doesn't matter.
        QApplication::sendEvent(&view, &event);
    }

    // Declared before the view so that it is destroyed after it; the view doesn't own its model.
    std::unique_ptr<CountModel> model;
    FixedRowListView view;
};

TEST_F(FixedRowListViewTest, RowsTakeTheDelegatesHeightAndFollowTheFont) {
    Show(100);
    const int height = view.RowHeight();
    EXPECT_EQ(height, view.itemDelegate()->sizeHint(QStyleOptionViewItem(), Row(0)).height());
    EXPECT_EQ(view.sizeHintForRow(99), height);
    EXPECT_EQ(view.visualRect(Row(7)), QRect(0, 7 * height, view.viewport()->width(), height));
    QFont big = view.font();
    // Far larger than the old row, so a height that failed to follow the font can't pass by
    // chance.
    big.setPixelSize(4 * height);
    view.setFont(big);
    QApplication::processEvents(); // the layout after a font change waits for the event loop
    EXPECT_GT(view.RowHeight(), 2 * height);
    // Row 1 must start where the new row 0 ends, which shows that positions use the new height as
    // well.
    EXPECT_EQ(view.visualRect(Row(1)).top(), view.RowHeight());
}

struct KeyCase {
    const char* name;
    int from;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    int to;
};

class FixedRowListViewKeys : public FixedRowListViewTest,
                             public ::testing::WithParamInterface<KeyCase> {};

TEST_P(FixedRowListViewKeys, MoveTheCurrentRowAndKeepItShown) {
    const KeyCase& c = GetParam();
    Show(100);
    view.setCurrentIndex(Row(c.from));
    Press(c.key, c.modifiers);
    EXPECT_EQ(view.currentIndex().row(), c.to);
    // The whole row has to be inside the viewport, not just a part of it.
    EXPECT_TRUE(view.viewport()->rect().contains(view.visualRect(view.currentIndex())));
}

// A page is ten rows: 50 goes to 60 or 40, while 95 + 10 and 4 - 10 are held at 99 and 0. Tab and
// Backtab wrap round at the ends, where Down and Up stop.
INSTANTIATE_TEST_SUITE_P(
    Keys, FixedRowListViewKeys,
    ::testing::Values(KeyCase{"DownSteps", 50, Qt::Key_Down, {}, 51},
                      KeyCase{"DownStopsAtTheLast", 99, Qt::Key_Down, {}, 99},
                      KeyCase{"UpStopsAtTheFirst", 0, Qt::Key_Up, {}, 0},
                      KeyCase{"PageDownMovesAPage", 50, Qt::Key_PageDown, {}, 50 + kShown},
                      KeyCase{"PageDownStopsAtTheLast", 95, Qt::Key_PageDown, {}, 99},
                      KeyCase{"PageUpMovesAPage", 50, Qt::Key_PageUp, {}, 50 - kShown},
                      KeyCase{"PageUpStopsAtTheFirst", 4, Qt::Key_PageUp, {}, 0},
                      KeyCase{"HomeGoesToTheFirst", 50, Qt::Key_Home, {}, 0},
                      KeyCase{"EndGoesToTheLast", 50, Qt::Key_End, {}, 99},
                      KeyCase{"CtrlEndGoesToTheLast", 0, Qt::Key_End, Qt::ControlModifier, 99},
                      KeyCase{"TabWrapsToTheFirst", 99, Qt::Key_Tab, {}, 0},
                      KeyCase{"ShiftTabWrapsToTheLast", 0, Qt::Key_Backtab, Qt::ShiftModifier, 99},
                      KeyCase{"RightStaysPut", 50, Qt::Key_Right, {}, 50}),
    CaseName());

struct ScrollCase {
    const char* name;
    QAbstractItemView::ScrollMode mode;
    int fromTop; // the row at the top before
    int row;
    QAbstractItemView::ScrollHint hint;
    int top; // and after
};

class FixedRowListViewScroll : public FixedRowListViewTest,
                               public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(FixedRowListViewScroll, PlacesTheRowAsAsked) {
    const ScrollCase& c = GetParam();
    view.setVerticalScrollMode(c.mode);
    Show(100);
    view.scrollTo(Row(c.fromTop), QAbstractItemView::PositionAtTop);
    // If the starting position were wrong, the scroll below would prove nothing.
    ASSERT_EQ(TopRow(), c.fromTop);
    view.scrollTo(Row(c.row), c.hint);
    EXPECT_EQ(TopRow(), c.top);
    // Measured from the viewport's top: with row 90 at the top, row 99 lies nine row heights down.
    EXPECT_EQ(view.visualRect(Row(c.row)).top(), (c.row - c.top) * view.RowHeight());
}

using View = QAbstractItemView;
// Ten rows are shown, so row 50 at the bottom puts 50 - 9 = 41 at the top. Ten rows have no middle
// one; centring leaves four rows above and five below, hence 46. The top row can't go beyond 100 -
// 10 = 90, nor below 0. Scrolling by pixel must give the same rows.
INSTANTIATE_TEST_SUITE_P(
    Hints, FixedRowListViewScroll,
    ::testing::Values(
        ScrollCase{"EnsureVisibleBelowShowsItAtTheBottom", View::ScrollPerItem, 0, 50,
                   View::EnsureVisible, 41},
        ScrollCase{"EnsureVisibleAboveShowsItAtTheTop", View::ScrollPerItem, 60, 50,
                   View::EnsureVisible, 50},
        ScrollCase{"EnsureVisibleShownStaysPut", View::ScrollPerItem, 45, 50, View::EnsureVisible,
                   45},
        ScrollCase{"AtTop", View::ScrollPerItem, 0, 50, View::PositionAtTop, 50},
        ScrollCase{"AtBottom", View::ScrollPerItem, 0, 50, View::PositionAtBottom, 41},
        ScrollCase{"AtCenter", View::ScrollPerItem, 0, 50, View::PositionAtCenter, 46},
        ScrollCase{"AtTopOfTheLastPageStopsThere", View::ScrollPerItem, 0, 99, View::PositionAtTop,
                   100 - kShown},
        ScrollCase{"AtBottomOfTheFirstPageStopsThere", View::ScrollPerItem, 50, 3,
                   View::PositionAtBottom, 0},
        ScrollCase{"ByPixelEnsureVisibleBelow", View::ScrollPerPixel, 0, 50, View::EnsureVisible,
                   41},
        ScrollCase{"ByPixelAtTopOfTheLastPage", View::ScrollPerPixel, 0, 99, View::PositionAtTop,
                   100 - kShown}),
    CaseName());

constexpr int kRightEdge = -2; // x: the viewport's width, just right of the rows

struct PointCase {
    const char* name;
    int x;      // pixels, or kRightEdge
    int rows;   // y: this many rows' heights
    int pixels; // plus these pixels
    int row;    // -1: none
};

class FixedRowListViewIndexAt : public FixedRowListViewTest,
                                public ::testing::WithParamInterface<PointCase> {};

TEST_P(FixedRowListViewIndexAt, FindsTheRowUnderAPoint) {
    const PointCase& c = GetParam();
    Show(4); // fewer rows than the viewport holds
    const int x = c.x == kRightEdge ? view.viewport()->width() : c.x;
    // An invalid index has row -1, which is how the cases write "none".
    EXPECT_EQ(view.indexAt(QPoint(x, c.rows * view.RowHeight() + c.pixels)).row(), c.row);
}

// A row owns its top pixel but not the one at its lower edge: one row height minus a pixel is
// still row 0, one row height exactly is row 1. After four rows the viewport is empty.
INSTANTIATE_TEST_SUITE_P(Points, FixedRowListViewIndexAt,
                         ::testing::Values(PointCase{"FirstRowsTop", 0, 0, 0, 0},
                                           PointCase{"FirstRowsBottom", 50, 1, -1, 0},
                                           PointCase{"SecondRowsTop", 50, 1, 0, 1},
                                           PointCase{"LastRowsBottom", 50, 4, -1, 3},
                                           PointCase{"PastTheLastRow", 50, 4, 0, -1},
                                           PointCase{"AboveTheFirstRow", 50, 0, -1, -1},
                                           PointCase{"LeftOfTheRows", -1, 1, 0, -1},
                                           PointCase{"RightOfTheRows", kRightEdge, 1, 0, -1}),
                         CaseName());

// A million rows cost nothing to lay out and scroll the same as a hundred;
// a reset to a few rows brings the range back.
TEST_F(FixedRowListViewTest, AMillionRowsAndAResetToAFew) {
    const int rows = 1 << 20;
    Show(rows);
    QScrollBar* bar = view.verticalScrollBar();
    // The bar counts rows, not pixels: the highest value is the top row of the last page, 1048576
    // - 10 = 1048566.
    EXPECT_EQ(bar->maximum(), rows - kShown);
    EXPECT_EQ(bar->pageStep(), kShown);
    Press(Qt::Key_End);
    EXPECT_EQ(view.currentIndex().row(), rows - 1);
    EXPECT_EQ(bar->value(), rows - kShown);
    // QRect's bottom is its last pixel inside, so it equals the viewport's height minus one.
    EXPECT_EQ(view.visualRect(Row(rows - 1)).bottom(), view.viewport()->height() - 1);
    EXPECT_EQ(view.indexAt(QPoint(0, 0)).row(), rows - kShown);

    model->SetRows(3);
    // Three rows fit in the viewport, so there is nothing left to scroll, and the old value of
    // over a million must be pulled back to 0.
    EXPECT_EQ(bar->maximum(), 0);
    EXPECT_EQ(bar->value(), 0);
    EXPECT_EQ(view.visualRect(Row(2)).top(), 2 * view.RowHeight());
    model->SetRows(0);
    EXPECT_FALSE(view.indexAt(QPoint(0, 0)).isValid());
    // With no rows, a key must not make up a current row.
    Press(Qt::Key_Down);
    EXPECT_FALSE(view.currentIndex().isValid());
}

// Assistive tools read the rows as a list's items, made as they are asked
// for, and follow a reset.
TEST_F(FixedRowListViewTest, AssistiveToolsReadTheRows) {
    Show(1 << 20);
    view.setCurrentIndex(Row(7));
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(&view);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    EXPECT_EQ(list->childCount(), 1 << 20);
    QAccessibleInterface* item = list->child(7);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->role(), QAccessible::ListItem);
    EXPECT_EQ(item->text(QAccessible::Name), "7");
    EXPECT_TRUE(item->state().selected);
    EXPECT_EQ(item->parent(), list);
    EXPECT_EQ(list->indexOfChild(item), 7);
    // Asking again must give the same object, since it is compared by address here and in the
    // focus check.
    EXPECT_EQ(list->child(7), item);
    EXPECT_EQ(list->focusChild(), item);
    const QRect third = view.visualRect(Row(2));
    EXPECT_EQ(item->rect().size(), third.size());
    // childAt takes screen coordinates, whereas visualRect gives them within the viewport, hence
    // the mapping.
    QAccessibleInterface* under = list->childAt(view.viewport()->mapToGlobal(third.center()).x(),
                                                view.viewport()->mapToGlobal(third.center()).y());
    ASSERT_NE(under, nullptr);
    EXPECT_EQ(under->text(QAccessible::Name), "2");
    // Children are numbered from 0, so the count itself is already one too far.
    EXPECT_EQ(list->child(1 << 20), nullptr);

    model->SetRows(3);
    EXPECT_EQ(list->childCount(), 3);
    // Row 7 is gone after the reset, so its item must no longer be handed out; the pointer taken
    // earlier isn't used from here on.
    EXPECT_EQ(list->child(7), nullptr);
    ASSERT_NE(list->child(2), nullptr);
    EXPECT_EQ(list->child(2)->text(QAccessible::Name), "2");
}

// As a combo box's list: it opens on the current entry, drawn selected, and
// a click picks the entry under the pointer.
TEST(FixedRowListViewPopup, OpensOnTheCurrentEntryAndAClickPicksOne) {
    QWidget window;
    // The window deletes the combo box as its child, and the list goes with the combo box.
    auto* combo = new QComboBox(&window);
    CountModel model(1000);
    auto* list = new FixedRowListView(combo);
    combo->setView(list);
    combo->setModel(&model);
    combo->setCurrentIndex(500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Listens before the popup opens, so an activation caused by opening would be counted too and
    // break the count of one.
    QSignalSpy activated(combo, &QComboBox::activated);

    combo->showPopup();
    ASSERT_TRUE(list->isVisible());
    EXPECT_EQ(list->currentIndex().row(), 500);
    const QRect current = list->visualRect(list->currentIndex());
    // The pixels read below would mean nothing if the current row were scrolled out of sight.
    ASSERT_TRUE(list->viewport()->rect().contains(current));
    // The style may shade its selection a little: near the highlight, and
    // the entry beside it on the plain base.
    const QImage image = list->viewport()->grab().toImage();
    const int x = list->viewport()->width() - 3; // clear of the text
    const QColor selected = image.pixelColor(x, current.center().y());
    const QColor highlight = list->palette().color(QPalette::Active, QPalette::Highlight);
    // The differences of the three colour channels are added up, and together they may reach 16 at
    // most.
    EXPECT_LE(std::abs(selected.red() - highlight.red()) +
                  std::abs(selected.green() - highlight.green()) +
                  std::abs(selected.blue() - highlight.blue()),
              16)
        << selected.name().toStdString();
    // Takes the row above, or the one below when the current row is at the very top, so that the
    // neighbour is in view.
    const QRect other =
        current.translated(0, current.top() > 0 ? -current.height() : current.height());
    EXPECT_EQ(image.pixelColor(x, other.center().y()),
              list->palette().color(QPalette::Active, QPalette::Base));

    // Looked up before the click, because the click closes the popup and the row under that point
    // is then no longer certain.
    const int picked = list->indexAt(other.center()).row();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, other.center());
    ASSERT_EQ(activated.count(), 1);
    // The signal's argument, the combo box's own index and the row under the pointer must all
    // agree.
    EXPECT_EQ(activated.at(0).at(0).toInt(), picked);
    EXPECT_EQ(combo->currentIndex(), picked);
    EXPECT_FALSE(list->isVisible());
}

} // namespace
} // namespace quelmo::testing
