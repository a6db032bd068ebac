// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/About.h"

#include <algorithm>
#include <QDesktopServices>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>

#ifndef QUELMO_HOMEPAGE_URL
#define QUELMO_HOMEPAGE_URL ""
#endif

namespace quelmo {

const QColor HyperlinkLabel::InactiveColor(0, 0, 128);
const QColor HyperlinkLabel::ActiveColor(0, 0, 255);

HyperlinkLabel::HyperlinkLabel(const QString& text, QWidget* parent)
    : QLabel(text, parent),
      opener_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setTextFormat(Qt::PlainText);
    setCursor(Qt::PointingHandCursor);
    setActive(false);
}

void HyperlinkLabel::setOpener(Opener opener) {
    opener_ = std::move(opener);
}

void HyperlinkLabel::setActive(bool active) {
    // Only the colour and the underline are set here, so the label keeps
    // following the application's font family and size.
    QPalette colours = palette();
    colours.setColor(QPalette::WindowText, active ? ActiveColor : InactiveColor);
    setPalette(colours);
    QFont look = font();
    look.setUnderline(active);
    setFont(look);
}

void HyperlinkLabel::enterEvent(QEnterEvent* event) {
    setActive(true);
    QLabel::enterEvent(event);
}

void HyperlinkLabel::leaveEvent(QEvent* event) {
    setActive(false);
    QLabel::leaveEvent(event);
}

void HyperlinkLabel::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        pressed_ = true;
    QLabel::mousePressEvent(event);
}

void HyperlinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    // A press that is dragged off the label before release is no click.
    const bool clicked = pressed_ && event->button() == Qt::LeftButton &&
                         rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        pressed_ = false;
    if (clicked && opener_)
        static_cast<void>(opener_(QUrl(address_)));
    QLabel::mouseReleaseEvent(event);
}

namespace {

const char* const Description = "Quelmo is an editor of TSA data: the tables that build the\n"
                                "background blocks of NES games out of 8x8 tiles. It is\n"
                                "designed to handle the standard NES TSA formats.\n"
                                "\n"
                                "Many thanks to the ROM-hacking community, whose shared\n"
                                "documents, discussions and advice on how NES games keep\n"
                                "their graphics made this editor possible.\n"
                                "\n"
                                "News of Quelmo, new definition files and a place to talk\n"
                                "about the editor with other ROM hackers are waiting on\n"
                                "the homepage below.";

const char* const LicenceText = "Licence: GNU GPL v3 or later";

// Places a one-line label. Like an auto-sized label it widens to its text:
// a face wider than the one the box was laid out with must not clip it.
void placeLabel(QLabel* label, int left, int top, int width, int height) {
    label->setGeometry(left, top, std::max(width, label->sizeHint().width()), height);
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                         Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint) {
    setObjectName("frmAbout");
    setWindowTitle("About Quelmo");
    setFixedSize(361, 212);
    setSizeGripEnabled(false);

    lblTitle = new QLabel("Quelmo v1.0", this);
    lblTitle->setObjectName("lblTitle");
    QFont bold = lblTitle->font();
    bold.setBold(true);
    lblTitle->setFont(bold);
    placeLabel(lblTitle, 8, 8, 67, 13);

    lblDescription = new QLabel(Description, this);
    lblDescription->setObjectName("lblDescription");
    lblDescription->setGeometry(8, 32, 350, 143);
    lblDescription->setTextFormat(Qt::PlainText);
    lblDescription->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    lblHomepage = new HyperlinkLabel("Homepage", this);
    lblHomepage->setObjectName("lblHomepage");
    placeLabel(lblHomepage, 8, 184, 58, 13);
    lblHomepage->setAddress(HomepageAddress());

    lblLicence = new QLabel(LicenceText, this);
    lblLicence->setObjectName("lblLicence");
    lblLicence->setTextFormat(Qt::PlainText);
    lblLicence->setGeometry(96, 184, 176, 13);

    cmdOK = new QPushButton("OK", this);
    cmdOK->setObjectName("cmdOK");
    cmdOK->setGeometry(280, 184, 75, 25);
    cmdOK->setDefault(true);
    cmdOK->setFocus();
    connect(cmdOK, &QPushButton::clicked, this, &QDialog::accept);
}

QString TfrmAbout::HomepageAddress() {
    return QString::fromUtf8(QUELMO_HOMEPAGE_URL);
}

void TfrmAbout::ShowModal(QWidget* owner) {
    // The owner may destroy its children while the box runs its own event
    // loop; the guarded pointer then reads null and nothing is freed twice.
    QPointer<TfrmAbout> about = new TfrmAbout(owner);
    const auto release = qScopeGuard([&about] { delete about.data(); });
    about->CentreOn(owner);
    about->exec();
}

void TfrmAbout::CentreOn(const QWidget* owner) {
    if (owner == nullptr)
        return;
    const QWidget* window = owner->window();
    QRect frame = frameGeometry();
    if (frame.size() == size()) {
        // Before the first show the frame is not known yet; take it to be as
        // thick as the owner's, so that the box does not land off centre.
        frame.setSize(frame.size() + window->frameGeometry().size() - window->size());
    }
    frame.moveCenter(window->frameGeometry().center());
    move(frame.topLeft());
}

void TfrmAbout::keyPressEvent(QKeyEvent* event) {
    // There is no cancel button, so Esc does nothing; the close box still
    // closes the window through closeEvent.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace quelmo
