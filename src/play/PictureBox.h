// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <QWidget>

#include <list>
#include <memory>

// The play window's picture (picture): a child that fills the client area and paints the
// current entry's picture scaled to fit, centred, keeping its proportions; around it the
// window's background colour shows. The picture is scaled once when it is set or the box is
// resized, so painting is a plain copy and a repaint after a key costs next to nothing.
class PictureBox final : public QWidget
{
    Q_OBJECT

public:
    explicit PictureBox(QWidget* parent = nullptr);

    // original is the decoded picture; scaled, when it already fits the box's size, saves the
    // scaling (a picture decoded and scaled ahead). A null original clears the box.
    void setPicture(const QImage& original, const QImage& scaled = {});
    void clear() { setPicture({}); }

    const QImage& picture() const { return m_original; }
    // The picture as painted: scaled to fit the box.
    const QImage& scaledPicture() const { return m_scaled; }

    // original scaled to fit into box, keeping its proportions.
    static QImage scaledToFit(const QImage& original, const QSize& box);
    // The picture in fileName as it fits into box: turned as its EXIF orientation says and
    // decoded at the size shown (a JPEG decodes at a fraction of its size directly), so a
    // 12-megapixel photo costs the memory of the part of the screen it covers, not of the
    // photo. A picture smaller than box keeps its size. Null when the file cannot be read.
    // spare, a picture no longer needed, lends its memory when it has the size and format
    // needed and nobody else holds it.
    static QImage readToFit(const QString& fileName, const QSize& box, QImage spare = {});

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage m_original;
    QImage m_scaled;
};

// Pictures decoded ahead at the size shown, in a worker thread, so that the next entry's
// picture is ready when the child presses the next key. Entries are found by file name, the
// file's size and time of change, and the size they were decoded for; a file changed since it
// was decoded is decoded anew. At most two pictures are kept, the one found last (on screen)
// and the next: at 3840 x 2160 each takes up to 32 MB. A picture that cannot be read gives no
// entry, and the caller then loads it the ordinary way.
class PictureCache final : public QObject
{
    Q_OBJECT

public:
    explicit PictureCache(QObject* parent = nullptr);
    ~PictureCache() override;

    // Starts decoding fileName for a box of size unless it is ready or on its way. Every other
    // picture but the one found last goes first, so that no more than two are held.
    void prefetch(const QString& fileName, const QSize& size);

    // The picture decoded for a box of size when it is ready; false otherwise. original and
    // scaled both get it (the box needs no larger original).
    bool find(const QString& fileName, const QSize& size, QImage& original, QImage& scaled);

    // True while a decoding runs.
    bool isBusy() const;

    // Forgets every picture (a list was opened or closed).
    void clear();

signals:
    // A prefetched picture is ready.
    void ready();

private:
    struct Key
    {
        QString fileName;
        qint64 fileSize = 0;
        qint64 changed = 0;
        QSize size;
        bool operator==(const Key&) const = default;
    };
    struct Entry
    {
        Key key;
        QImage picture;
    };
    struct Shared; // what the worker and the cache both hold

    static Key keyOf(const QString& fileName, const QSize& size);
    void store(const Key& key, const QImage& picture);

    std::list<Entry> m_entries;
    std::shared_ptr<Shared> m_shared;
};
