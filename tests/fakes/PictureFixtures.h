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

// A width x height picture, its left half left and its right half right.
inline QImage twoColours(int width, int height, Qt::GlobalColor left, Qt::GlobalColor right)
{
    QImage picture(width, height, QImage::Format_RGB32);
    picture.fill(right);
    QPainter painter(&picture);
    painter.fillRect(0, 0, width / 2, height, left);
    return picture;
}

inline QByteArray encoded(const QImage& picture, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, format, 95);
    return bytes;
}

// picture as a JPEG that carries the EXIF orientation given by orientation (6: to be turned 90 degrees
// clockwise for showing), as a phone writes a photo taken upright: an APP1 "Exif" segment with
// a big-endian TIFF header and one IFD entry, orientation (0x0112), SHORT, 1 value.
inline QByteArray turnedJpeg(const QImage& picture, int orientation = 6)
{
    QByteArray jpeg = encoded(picture, "JPG");
    QByteArray exif("\xFF\xE1\x00\x22"
                    "Exif\x00\x00"
                    "MM\x00\x2A\x00\x00\x00\x08"
                    "\x00\x01"
                    "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                    "\x00\x00\x00\x00",
        36);
    exif[29] = char(orientation);
    jpeg.insert(2, exif); // right after the start of image
    return jpeg;
}

// The picture in bytes as it is stored, without any EXIF turning applied: what a program
// that ignores EXIF shows.
inline QImage asStored(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(false);
    return reader.read();
}

// Whether colour is near expected (JPEG shifts colours a little).
inline bool near(QRgb colour, Qt::GlobalColor expected)
{
    const QColor want(expected);
    return qAbs(qRed(colour) - want.red()) < 60 && qAbs(qGreen(colour) - want.green()) < 60
        && qAbs(qBlue(colour) - want.blue()) < 60;
}

} // namespace picturefixtures
