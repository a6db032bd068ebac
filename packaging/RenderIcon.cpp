// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the SVG icon as a square PNG of the given size, for the icon theme's
// fixed-size folders: render-icon ICON.svg SIZE OUT.png
#include <cstdio>

#include <QCoreApplication>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // image plugins load through it
    const QStringList arguments = QCoreApplication::arguments();
    bool isNumber = false;
    const int size = arguments.size() == 4 ? arguments[2].toInt(&isNumber) : 0;
    if (!isNumber || size <= 0) {
        std::fputs("usage: render-icon ICON.svg SIZE OUT.png\n", stderr);
        return 2;
    }
    QImageReader reader(arguments[1], "svg");
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull()) {
        std::fprintf(stderr, "render-icon: %s: %s (is Qt's SVG image plugin installed?)\n",
                     qPrintable(arguments[1]), qPrintable(reader.errorString()));
        return 1;
    }
    QImageWriter writer(arguments[3], "png");
    if (!writer.write(image.convertToFormat(QImage::Format_ARGB32))) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(arguments[3]),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
