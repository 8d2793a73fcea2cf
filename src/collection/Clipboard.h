// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QString>
#include <QStringList>

// The system clipboard as the collection and the editor use it: plain text, pictures, and
// the files a file manager copied.
// The program passes SystemClipboard; tests pass a fake.
class Clipboard
{
public:
    virtual ~Clipboard() = default;

    // The clipboard's text when it holds plain text, else the empty text.
    virtual QString text() const = 0;
    // The clipboard's picture, or a null image when it holds none.
    virtual QImage image() const = 0;
    virtual void setImage(const QImage& picture) = 0;
    // The local files the clipboard names, in its order (a file copied in a file manager);
    // empty when it names none.
    virtual QStringList fileNames() const = 0;
};

// The clipboard of the running Qt application (needs a QGuiApplication). A picture the
// clipboard holds as a file's bytes (a JPEG, a WebP) is decoded from those bytes with its
// EXIF orientation applied, so a turned phone photo pastes upright.
class SystemClipboard final : public Clipboard
{
public:
    QString text() const override;
    QImage image() const override;
    void setImage(const QImage& picture) override;
    QStringList fileNames() const override;
};
