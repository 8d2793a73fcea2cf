// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clipboard.h"

#include "uPictureFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

QClipboard* SystemBoard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QString SystemClipboard::Text() const
{
    QClipboard* Board = SystemBoard();
    if (!Board)
        return {};
    const QMimeData* Data = Board->mimeData();
    return Data && Data->hasText() ? Data->text() : QString();
}

QImage SystemClipboard::Image() const
{
    QClipboard* Board = SystemBoard();
    if (!Board)
        return {};
    // The bytes of a picture file, as a browser or an image viewer puts them there, carry the
    // EXIF orientation that Qt's own conversion to an image leaves out.
    if (const QMimeData* Data = Board->mimeData()) {
        for (const QString& Format : Data->formats()) {
            if (!Format.startsWith(QLatin1String("image/")))
                continue;
            const QImage Picture = TPictureFiles::DecodeUpright(Data->data(Format), Format.mid(6).toLatin1());
            if (!Picture.isNull())
                return Picture;
        }
    }
    return Board->image();
}

QStringList SystemClipboard::FileNames() const
{
    QClipboard* Board = SystemBoard();
    const QMimeData* Data = Board ? Board->mimeData() : nullptr;
    if (!Data)
        return {};
    QList<QUrl> Urls = Data->urls();
    // GNOME's file manager names copied files in a format of its own: "copy" or "cut", then
    // one address a line.
    const QString Gnome = QStringLiteral("x-special/gnome-copied-files");
    if (Urls.isEmpty() && Data->hasFormat(Gnome)) {
        const QList<QByteArray> Lines = Data->data(Gnome).split('\n');
        for (qsizetype I = 1; I < Lines.size(); ++I) {
            if (!Lines.at(I).trimmed().isEmpty())
                Urls.append(QUrl::fromEncoded(Lines.at(I).trimmed()));
        }
    }
    QStringList Files;
    for (const QUrl& Url : Urls) {
        if (Url.isLocalFile())
            Files.append(Url.toLocalFile());
    }
    return Files;
}

void SystemClipboard::SetImage(const QImage& Picture)
{
    if (QClipboard* Board = SystemBoard())
        Board->setImage(Picture);
}
