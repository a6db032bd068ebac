// SPDX-License-Identifier: GPL-3.0-or-later
//
// Draws the SVG icon as a square PNG of the given size, for the icon theme's
// fixed-size folders: render-icon ICON.svg SIZE OUT.png
// Or writes its pixels at each size as C++ arrays, for the window icon the
// program takes without decoding anything: render-icon ICON.svg --pixels
// OUT.inc SIZE...
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace {

QImage Draw(const QString& svg, int size) {
    QImageReader reader(svg, "svg");
    reader.setScaledSize(QSize(size, size));
    const QImage image = reader.read();
    if (image.isNull())
        std::fprintf(stderr, "render-icon: %s: %s (is Qt's SVG image plugin installed?)\n",
                     qPrintable(svg), qPrintable(reader.errorString()));
    return image.convertToFormat(QImage::Format_ARGB32);
}

int Usage() {
    std::fputs("usage: render-icon ICON.svg SIZE OUT.png\n"
               "       render-icon ICON.svg --pixels OUT.inc SIZE...\n",
               stderr);
    return 2;
}

// kWindowIconN[] for each size, as 0xAARRGGBB words (not premultiplied),
// then kWindowIconSizes listing them.
int WritePixels(const QString& svg, const QString& out, const QStringList& sizes) {
    QByteArray text = "// Drawn by render-icon from the desktop icon; do not edit.\n";
    QByteArray list = "constexpr WindowIconPixels kWindowIconSizes[] = {\n";
    for (const QString& argument : sizes) {
        bool isNumber = false;
        const int size = argument.toInt(&isNumber);
        if (!isNumber || size <= 0)
            return Usage();
        const QImage image = Draw(svg, size);
        if (image.isNull())
            return 1;
        text +=
            "alignas(4) constexpr std::uint32_t kWindowIcon" + QByteArray::number(size) + "[] = {";
        for (int y = 0; y < size; ++y) {
            text += "\n   ";
            for (int x = 0; x < size; ++x)
                text +=
                    " 0x" + QByteArray::number(image.pixel(x, y), 16).rightJustified(8, '0') + ',';
        }
        text += "\n};\n";
        list += "    {" + QByteArray::number(size) + ", kWindowIcon" + QByteArray::number(size) +
                "},\n";
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly) || file.write(text + list + "};\n") < 0) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(out),
                     qPrintable(file.errorString()));
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv); // image plugins load through it
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() >= 5 && arguments[2] == QStringLiteral("--pixels"))
        return WritePixels(arguments[1], arguments[3], arguments.mid(4));
    bool isNumber = false;
    const int size = arguments.size() == 4 ? arguments[2].toInt(&isNumber) : 0;
    if (!isNumber || size <= 0)
        return Usage();
    const QImage image = Draw(arguments[1], size);
    if (image.isNull())
        return 1;
    QImageWriter writer(arguments[3], "png");
    if (!writer.write(image)) {
        std::fprintf(stderr, "render-icon: %s: %s\n", qPrintable(arguments[3]),
                     qPrintable(writer.errorString()));
        return 1;
    }
    return 0;
}
