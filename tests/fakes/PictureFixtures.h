// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Small picture files as a family brings them: a phone JPEG turned by its EXIF orientation,
// pictures of other formats, named as parents name them.

#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QString>

namespace picturefixtures {

// A Width x Height picture, its left half Left and its right half Right.
inline QImage TwoColours(int Width, int Height, Qt::GlobalColor Left, Qt::GlobalColor Right)
{
    QImage Picture(Width, Height, QImage::Format_RGB32);
    Picture.fill(Right);
    QPainter Painter(&Picture);
    Painter.fillRect(0, 0, Width / 2, Height, Left);
    return Picture;
}

inline QByteArray Encoded(const QImage& Picture, const char* Format)
{
    QByteArray Bytes;
    QBuffer Buffer(&Bytes);
    Buffer.open(QIODevice::WriteOnly);
    Picture.save(&Buffer, Format, 95);
    return Bytes;
}

// Picture as a JPEG that carries the EXIF orientation Orientation (6: to be turned 90 degrees
// clockwise for showing), as a phone writes a photo taken upright: an APP1 "Exif" segment with
// a big-endian TIFF header and one IFD entry, Orientation (0x0112), SHORT, 1 value.
inline QByteArray TurnedJpeg(const QImage& Picture, int Orientation = 6)
{
    QByteArray Jpeg = Encoded(Picture, "JPG");
    QByteArray Exif("\xFF\xE1\x00\x22"
                    "Exif\x00\x00"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                    "\x00\x00\x00\x00",
        36);
    Exif[29] = char(Orientation);
    Jpeg.insert(2, Exif); // right after the start of image
    return Jpeg;
}

// The picture in Bytes as it is stored, without any EXIF turning applied: what a program
// that ignores EXIF shows.
inline QImage AsStored(const QByteArray& Bytes)
{
    QBuffer Buffer;
    Buffer.setData(Bytes);
    Buffer.open(QIODevice::ReadOnly);
    QImageReader Reader(&Buffer);
    Reader.setAutoTransform(false);
    return Reader.read();
}

// Whether Colour is near Expected (JPEG shifts colours a little).
inline bool Near(QRgb Colour, Qt::GlobalColor Expected)
{
    const QColor Want(Expected);
    return qAbs(qRed(Colour) - Want.red()) < 60 && qAbs(qGreen(Colour) - Want.green()) < 60
        && qAbs(qBlue(Colour) - Want.blue()) < 60;
}

} // namespace picturefixtures
