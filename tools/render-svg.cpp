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
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments();
    bool SizeOk = false;
    const int Size = Args.size() == 4 ? Args[3].toInt(&SizeOk) : 0;
    if (!SizeOk || Size <= 0 || Size > 4096) {
        std::fputs("usage: render-svg IN.svg OUT.png SIZE\n", stderr);
        return 2;
    }
    QSvgRenderer Renderer(Args[1]);
    if (!Renderer.isValid()) {
        std::fprintf(stderr, "render-svg: %s is no SVG picture it can read\n", qPrintable(Args[1]));
        return 1;
    }
    QImage Picture(Size, Size, QImage::Format_ARGB32_Premultiplied);
    Picture.fill(Qt::transparent);
    QPainter Painter(&Picture);
    Painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF Fit = Renderer.defaultSize().toSizeF().scaled(Size, Size, Qt::KeepAspectRatio);
    Renderer.render(&Painter, QRectF((Size - Fit.width()) / 2, (Size - Fit.height()) / 2, Fit.width(), Fit.height()));
    Painter.end();
    if (!Picture.save(Args[2], "PNG")) {
        std::fprintf(stderr, "render-svg: cannot write %s\n", qPrintable(Args[2]));
        return 1;
    }
    return 0;
}
