// SPDX-License-Identifier: GPL-3.0-or-later
#include "Clipboard.h"

#include "PictureFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

namespace {

QClipboard* systemBoard()
{
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
}

} // namespace

QString SystemClipboard::text() const
{
    QClipboard* board = systemBoard();
    if (!board)
        return {};
    const QMimeData* data = board->mimeData();
    return data && data->hasText() ? data->text() : QString();
}

QImage SystemClipboard::image() const
{
    QClipboard* board = systemBoard();
    if (!board)
        return {};
    // The bytes of a picture file, as a browser or an image viewer puts them there, carry the
    // EXIF orientation that Qt's own conversion to an image leaves out.
    if (const QMimeData* data = board->mimeData()) {
        for (const QString& format : data->formats()) {
            if (!format.startsWith(QLatin1String("image/")))
                continue;
            const QImage picture = PictureFiles::decodeUpright(data->data(format), format.mid(6).toLatin1());
            if (!picture.isNull())
                return picture;
        }
    }
    return board->image();
}

QStringList SystemClipboard::fileNames() const
{
    QClipboard* board = systemBoard();
    const QMimeData* data = board ? board->mimeData() : nullptr;
    if (!data)
        return {};
    QList<QUrl> urls = data->urls();
    // GNOME's file manager names copied files in a format of its own: "copy" or "cut", then
    // one address a line.
    const QString gnome = QStringLiteral("x-special/gnome-copied-files");
    if (urls.isEmpty() && data->hasFormat(gnome)) {
        const QList<QByteArray> lines = data->data(gnome).split('\n');
        for (qsizetype i = 1; i < lines.size(); ++i) {
            if (!lines.at(i).trimmed().isEmpty())
                urls.append(QUrl::fromEncoded(lines.at(i).trimmed()));
        }
    }
    QStringList files;
    for (const QUrl& url : urls) {
        if (url.isLocalFile())
            files.append(url.toLocalFile());
    }
    return files;
}

void SystemClipboard::setImage(const QImage& picture)
{
    if (QClipboard* board = systemBoard())
        board->setImage(picture);
}
