// SPDX-License-Identifier: GPL-3.0-or-later
#include "views/BytesView.h"

#include <algorithm>
#include <utility>

#include <QFontDatabase>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QVBoxLayout>

#include "editor/QuelmoDocument.h"
#include "render/HoverText.h"
#include "rom/Attributes.h"
#include "rom/BlockTable.h"

namespace quelmo {

// Shows the ROM as rows of hex bytes and tints those that hold what is being edited. MarksOf
// gathers the positions from the document, BytesView draws them and reports clicks on them, and
// BytesDock rebuilds both as the document changes. The vertical scroll bar counts rows and the
// horizontal one pixels; painting and hit testing both start from these. A byte takes three
// character widths, two digits and a space, and the text, the tints and the clicks rely on that
// same measure. A hidden panel puts its work off until it shows.
QString MarkName(ByteMark::Kind kind) {
    switch (kind) {
    case ByteMark::Kind::BlockCell:
        return QStringLiteral("Block cells");
    case ByteMark::Kind::Attribute:
        return QStringLiteral("Attribute");
    case ByteMark::Kind::Palette:
        return QStringLiteral("Palettes");
    case ByteMark::Kind::RoomCell:
        return QStringLiteral("Room cells");
    }
    return {};
}

// The rows and the legend both take their colours from here, so they agree.
QColor MarkColour(ByteMark::Kind kind) {
    switch (kind) {
    case ByteMark::Kind::BlockCell:
        return QColor(255, 200, 80);
    case ByteMark::Kind::Attribute:
        return QColor(240, 120, 120);
    case ByteMark::Kind::Palette:
        return QColor(130, 200, 130);
    case ByteMark::Kind::RoomCell:
        return QColor(130, 170, 240);
    }
    return {};
}

// Rounded up, so that a short last row counts: at 16 bytes to a row, 33 bytes make 3 rows.
std::int64_t ByteRowCount(const RomImage& rom) {
    return (std::int64_t(rom.size()) + kBytesPerRow - 1) / kBytesPerRow;
}

QString ByteRowMargin(const RomImage& rom, std::int64_t row) {
    return RomPositionText(row * kBytesPerRow, rom);
}

// The last row stops at the end of the image, and a row past it gives an empty text. Values are
// padded to two digits, 10 as 0A, to keep the columns aligned.
QString ByteRowText(const RomImage& rom, std::int64_t row) {
    QString text;
    const std::int64_t first = row * kBytesPerRow;
    const std::int64_t end = std::min<std::int64_t>(first + kBytesPerRow, std::int64_t(rom.size()));
    for (std::int64_t at = first; at < end; ++at) {
        if (at > first)
            text += QLatin1Char(' ');
        text += QStringLiteral("%1").arg(rom[std::size_t(at)], 2, 16, QLatin1Char('0')).toUpper();
    }
    return text;
}

// A position holds one mark, and a later one replaces an earlier one. The order of the steps is
// therefore a ranking: block cells win over the attribute, then the palettes, then the room's
// cells.
ByteMarks MarksOf(const QuelmoDocument& document) {
    ByteMarks marks;
    if (!document.IsEditing())
        return marks;
    const TSADataFileStr& definition = document.TSADataFile();
    const std::int32_t level = document.CurrentLevel();
    if (document.HasRooms()) {
        const std::int32_t room = document.CurrentRoom();
        for (int row = 0; row < document.RoomHeight(); ++row)
            for (int column = 0; column < document.RoomWidth(); ++column)
                marks[document.RoomCellPosition(room, row, column)] =
                    ByteMark{ByteMark::Kind::RoomCell, -1, room, row, column};
    }
    // Sixteen colours in a row from the start position, as four palettes of four: colour 6 is
    // palette 1, entry 2.
    if (const auto palettes = BackgroundPalettePosition(definition, level))
        for (int colour = 0; colour < 16; ++colour)
            marks[*palettes + colour] =
                ByteMark{ByteMark::Kind::Palette, -1, -1, colour / 4, colour % 4};
    const std::int32_t block = document.CurrentBlock();
    // Without a valid block, the room and palette marks gathered so far still stand.
    if (block < 0 || std::size_t(block) >= document.TSABlocks().size())
        return marks;
    if (const auto attribute = document.AttributePositionOf(block))
        marks[*attribute] = ByteMark{ByteMark::Kind::Attribute, block};
    const ConstTSADataStr grid = document.TSABlocks()[std::size_t(block)];
    for (int row = 0; row < grid.Rows(); ++row)
        for (int column = 0; column < grid.Columns(); ++column)
            if (const auto at = CellPosition(definition, level, block, row, column))
                marks[*at] = ByteMark{ByteMark::Kind::BlockCell, block, -1, row, column};
    return marks;
}

// --- The view --------------------------------------------------------------------

namespace {
// The widest margin: a 64 MiB image's last row in a banked window.
const char* const kWidestMargin = "ROM $3FFFFF0 (PRG $3FFFFE0, CPU 255:$FFF0)";
// Pixels between the margin and the bytes, and again after the last byte.
constexpr int kGap = 8;
} // namespace

// The image is asked for anew at each use, so the view keeps no reference to one that has been
// replaced. `rom` must already work here, since Refresh calls it; the font is set before that
// because the sizes are measured from it.
BytesView::BytesView(std::function<const RomImage&()> rom, QWidget* parent)
    : QAbstractScrollArea(parent), rom_(std::move(rom)) {
    setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    viewport()->setMouseTracking(false);
    Refresh();
}

void BytesView::SetMarks(ByteMarks marks) {
    marks_ = std::move(marks);
    viewport()->update();
}

int BytesView::RowHeight() const {
    return fontMetrics().height();
}
int BytesView::CharWidth() const {
    return fontMetrics().horizontalAdvance(QLatin1Char('0'));
}
// Measured from the longest text rather than the rows on show, so the byte columns stay put while
// scrolling.
int BytesView::MarginWidth() const {
    return fontMetrics().horizontalAdvance(QLatin1String(kWidestMargin)) + kGap;
}
// Counts whole rows, and at least one even in a viewport lower than a row, so that the page step
// is never 0.
int BytesView::VisibleRows() const {
    return std::max(1, viewport()->height() / RowHeight());
}

// To be called whenever the image or the viewport may have changed size. With 100 rows and 30
// visible the bar ends at 70, which puts the last row at the bottom; Qt pulls a value beyond the
// new range back into it.
void BytesView::Refresh() {
    const std::int64_t rows = ByteRowCount(rom_());
    // 64 MiB is 4 Mi rows: a scroll bar's int holds them.
    verticalScrollBar()->setRange(0, int(std::max<std::int64_t>(0, rows - VisibleRows())));
    verticalScrollBar()->setPageStep(VisibleRows());
    verticalScrollBar()->setSingleStep(1);
    // The last byte has no space after it, hence the - 1: 16 bytes take 47 characters.
    const int width = MarginWidth() + CharWidth() * (3 * kBytesPerRow - 1) + kGap;
    horizontalScrollBar()->setRange(0, std::max(0, width - viewport()->width()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    viewport()->update();
}

// Does nothing for a position outside the image or a row already in full view, so the view does
// not jump needlessly. Otherwise two rows are left above for context: row 100 is shown with row 98
// at the top.
void BytesView::ScrollTo(std::int64_t position) {
    if (position < 0 || position >= std::int64_t(rom_().size()))
        return;
    const std::int64_t row = position / kBytesPerRow;
    if (row >= TopRow() && row < TopRow() + VisibleRows())
        return;
    verticalScrollBar()->setValue(int(std::max<std::int64_t>(0, row - 2)));
}

std::int64_t BytesView::TopRow() const {
    return verticalScrollBar()->value();
}

std::optional<std::int64_t> BytesView::PositionAt(QPoint pixel) const {
    const int x = pixel.x() + horizontalScrollBar()->value() - MarginWidth();
    if (x < 0 || pixel.y() < 0)
        return std::nullopt;
    // With characters 8 pixels wide a byte takes 24. An x of 50 is column 2, 2 pixels in, and
    // hits; 42 is column 1, 18 pixels in, which is the space after the digits and hits nothing.
    const int column = x / (3 * CharWidth());
    if (column >= kBytesPerRow || x % (3 * CharWidth()) >= 2 * CharWidth())
        return std::nullopt;
    const std::int64_t at = (TopRow() + pixel.y() / RowHeight()) * kBytesPerRow + column;
    // The places after the end of a short last row hold no byte.
    if (at >= std::int64_t(rom_().size()))
        return std::nullopt;
    return at;
}

QRect BytesView::ByteRect(std::int64_t position) const {
    const std::int64_t shown = position / kBytesPerRow - TopRow();
    // The negative test is needed because division rounds towards zero: -1 would pass for row 0.
    // The row just after the whole ones is let through, as it may show in part.
    if (position < 0 || shown < 0 || shown > VisibleRows())
        return {};
    return QRect(MarginWidth() + int(position % kBytesPerRow) * 3 * CharWidth() -
                     horizontalScrollBar()->value(),
                 int(shown) * RowHeight(), 2 * CharWidth(), RowHeight());
}

void BytesView::paintEvent(QPaintEvent*) {
    const RomImage& rom = rom_();
    QPainter painter(viewport());
    painter.setFont(font());
    painter.translate(-horizontalScrollBar()->value(), 0);
    const int height = RowHeight();
    const int ascent = fontMetrics().ascent();
    const std::int64_t rows = ByteRowCount(rom);
    // One row more than fit whole, for the one cut off at the bottom.
    for (int shown = 0; shown <= VisibleRows(); ++shown) {
        const std::int64_t row = TopRow() + shown;
        if (row >= rows)
            break;
        const int y = shown * height;
        painter.setPen(palette().color(QPalette::PlaceholderText));
        painter.drawText(0, y + ascent, ByteRowMargin(rom, row));
        const std::int64_t first = row * kBytesPerRow;
        // The marks are sorted by position, so the row's own are found without walking the rest.
        // ByteRect already subtracts the horizontal scroll, as the painter does too; it is added
        // back so that it does not count twice. The tints come before the text, which would
        // otherwise be covered.
        for (auto mark = marks_.lower_bound(first);
             mark != marks_.end() && mark->first < first + kBytesPerRow; ++mark)
            painter.fillRect(ByteRect(mark->first).translated(horizontalScrollBar()->value(), 0),
                             MarkColour(mark->second.kind));
        painter.setPen(palette().color(QPalette::Text));
        painter.drawText(MarginWidth(), y + ascent, ByteRowText(rom, row));
    }
}

// A click on an unmarked byte, or between bytes, does nothing.
void BytesView::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    if (const auto at = PositionAt(event->position().toPoint()))
        if (const auto mark = marks_.find(*at); mark != marks_.end())
            emit MarkClicked(mark->second);
}

void BytesView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    Refresh();
}

// --- The panel --------------------------------------------------------------------

BytesDock::BytesDock(QuelmoDocument& document, QWidget* parent)
    : QDockWidget(QStringLiteral("Bytes"), parent), document_(document) {
    // QMainWindow's saveState and restoreState recognise a panel by this name.
    setObjectName(QStringLiteral("dckBytes"));
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 2, 2, 2);
    QString legend;
    for (const auto kind : {ByteMark::Kind::BlockCell, ByteMark::Kind::Attribute,
                            ByteMark::Kind::Palette, ByteMark::Kind::RoomCell})
        legend += QStringLiteral("<span style=\"background-color:%1\">&nbsp;&nbsp;&nbsp;</span>"
                                 "&nbsp;%2&nbsp;&nbsp; ")
                      .arg(MarkColour(kind).name(), MarkName(kind));
    auto* legendLabel = new QLabel(legend, page);
    legendLabel->setObjectName(QStringLiteral("lblBytesLegend"));
    legendLabel->setTextFormat(Qt::RichText);
    layout->addWidget(legendLabel);
    // The return type is spelled out because a lambda would otherwise return a copy of the image,
    // and the reference made from it would dangle.
    view_ = new BytesView([this]() -> const RomImage& { return document_.RomData(); }, page);
    view_->setObjectName(QStringLiteral("bytesView"));
    view_->setMinimumSize(480, 240);
    layout->addWidget(view_);
    setWidget(page);

    // A hidden panel marks nothing: every block move and edit would walk the
    // block's and the room's bytes for it. It catches up as it shows.
    const auto moved = [this] {
        if (isVisible())
            ShowPlace(true);
        else
            movedWhileHidden_ = true;
    };
    // Nothing is noted while hidden: showing the panel rebuilds the marks in any case, and an edit
    // calls for no scrolling.
    const auto edited = [this] {
        if (isVisible())
            ShowPlace(false);
    };
    connect(this, &QDockWidget::visibilityChanged, this, [this](bool shown) {
        // Scrolls only if the place moved while the panel was hidden; otherwise the reader's own
        // scroll position is kept. The flag is cleared as it is read.
        if (shown)
            ShowPlace(std::exchange(movedWhileHidden_, false));
    });
    connect(&document_, &QuelmoDocument::Changed, this,
            [moved, edited](const DocumentChange& change) {
                using C = DocumentChange;
                // Tested first, so that a change that both moves and edits is handled once, with
                // the scroll.
                if (change.Has(C::EditingStarted | C::Level | C::Block))
                    moved();
                else if (change.Has(C::Room | C::BlockCells | C::RoomCells | C::Colours | C::Tiles |
                                    C::Palette))
                    edited();
            });
}

// Refresh comes first: the scroll bar must have the range of the present image before ScrollTo
// sets it.
void BytesDock::ShowPlace(bool scroll) {
    view_->Refresh();
    view_->SetMarks(MarksOf(document_));
    if (!scroll)
        return;
    // The marks are in order of position, so this finds the block's lowest byte in the ROM, which
    // need not be its top left cell. Without block cells the view stays where it is.
    for (const auto& [at, mark] : view_->Marks())
        if (mark.kind == ByteMark::Kind::BlockCell) {
            view_->ScrollTo(at);
            return;
        }
}

void BytesDock::ShowPosition(std::int64_t position) {
    show();
    raise();
    // Comes last, because showing the panel may itself scroll to the current block.
    view_->ScrollTo(position);
}

} // namespace quelmo
