// SPDX-License-Identifier: GPL-3.0-or-later
// render-svg: draws an SVG file into a PNG file of the given size, for the icon sizes of the
// desktop's icon theme.
//
//   render-svg IN.svg OUT.png SIZE
//
// The picture keeps its proportions and is centred on a transparent square of SIZE pixels.
// Errors go to standard error with exit status 1, a wrong command line gives status 2.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    bool sizeOk = false;
    const int size = args.size() == 4 ? args[3].toInt(&sizeOk) : 0;
    if (!sizeOk || size <= 0 || size > 4096) {
        std::fputs("usage: render-svg IN.svg OUT.png SIZE\n", stderr);
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "render-svg: %s is no SVG picture it can read\n", qPrintable(args[1]));
        return 1;
    }
    QImage picture(size, size, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF fit = renderer.defaultSize().toSizeF().scaled(size, size, Qt::KeepAspectRatio);
    renderer.render(&painter, QRectF((size - fit.width()) / 2, (size - fit.height()) / 2, fit.width(), fit.height()));
    painter.end();
    if (!picture.save(args[2], "PNG")) {
        std::fprintf(stderr, "render-svg: cannot write %s\n", qPrintable(args[2]));
        return 1;
    }
    return 0;
}
