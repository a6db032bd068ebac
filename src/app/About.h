// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <QDialog>
#include <QLabel>
#include <QString>
#include <QUrl>

class QEnterEvent;
class QKeyEvent;
class QMouseEvent;
class QPushButton;

namespace quelmo {

// A label that behaves as a web link: navy and plain at rest, blue and
// underlined while the pointer is over it, and a click hands its address to
// the desktop. The result of opening is not examined: a missing browser is
// not an error worth a message.
class HyperlinkLabel : public QLabel {
    Q_OBJECT

  public:
    using Opener = std::function<bool(const QUrl&)>;

    static const QColor InactiveColor; // navy
    static const QColor ActiveColor;   // blue

    explicit HyperlinkLabel(const QString& text, QWidget* parent = nullptr);

    QString address() const { return address_; }
    void setAddress(const QString& address) { address_ = address; }

    // Tests replace the opener so that no browser is ever started.
    void setOpener(Opener opener);

  protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

  private:
    void setActive(bool active);

    QString address_;
    Opener opener_;
    bool pressed_ = false;
};

class TfrmAbout : public QDialog {
    Q_OBJECT

  public:
    explicit TfrmAbout(QWidget* owner);

    // The address the homepage link opens, as configured at build time.
    static QString HomepageAddress();

    // Shows the box modally over owner's window and frees it once it has
    // closed, also when showing it throws.
    static void ShowModal(QWidget* owner);

    // Puts the centre of this window's frame on the centre of owner's window.
    void CentreOn(const QWidget* owner);

  protected:
    void keyPressEvent(QKeyEvent* event) override;

  private:
    QLabel* lblTitle;
    QLabel* lblDescription;
    HyperlinkLabel* lblHomepage;
    QLabel* lblLicence;
    QPushButton* cmdOK;
};

} // namespace quelmo
