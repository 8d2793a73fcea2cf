#include "uPictureBox.h"

#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>

namespace {

// The picture on screen and the next.
constexpr std::size_t CacheSize = 2;

} // namespace

TPictureBox::TPictureBox(QWidget* Parent)
    : QWidget(Parent)
{
    // The box paints every pixel of itself, the window's colour around the picture included, so
    // the window does not fill the area below it first: at 3840 x 2160 that fill alone is a
    // third of a repaint.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::NoFocus);
}

QImage TPictureBox::ScaledToFit(const QImage& Original, const QSize& Box)
{
    if (Original.isNull() || Box.isEmpty())
        return {};
    if (Original.size() == Original.size().scaled(Box, Qt::KeepAspectRatio))
        return Original;
    return Original.scaled(Box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage TPictureBox::ReadToFit(const QString& FileName, const QSize& Box)
{
    QImageReader Reader(FileName);
    Reader.setAutoTransform(true);
    const QSize Stored = Reader.size(); // as the file stores it, before turning
    if (Stored.isValid() && !Box.isEmpty()) {
        // The scaled size is given in the file's own orientation; turning comes after it.
        const bool Turned = Reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize Shown = Turned ? Stored.transposed() : Stored;
        const QSize Fit = Shown.scaled(Box, Qt::KeepAspectRatio);
        if (Fit.width() < Shown.width() && !Fit.isEmpty())
            Reader.setScaledSize(Turned ? Fit.transposed() : Fit);
    }
    return Reader.read();
}

void TPictureBox::SetPicture(const QImage& Original, const QImage& Scaled)
{
    FOriginal = Original;
    const QSize Fit = Original.size().scaled(size(), Qt::KeepAspectRatio);
    FScaled = !Scaled.isNull() && Scaled.size() == Fit ? Scaled : ScaledToFit(Original, size());
    update();
}

void TPictureBox::paintEvent(QPaintEvent* Event)
{
    QPainter Painter(this);
    const QRect Target(QPoint((width() - FScaled.width()) / 2, (height() - FScaled.height()) / 2), FScaled.size());
    // The margins in the colour the window's background has.
    const QRegion Margins = QRegion(Event->rect()) - (FScaled.isNull() ? QRect() : Target);
    const QColor Background
        = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    for (const QRect& Part : Margins)
        Painter.fillRect(Part, Background);
    if (!FScaled.isNull())
        Painter.drawImage(Target, FScaled);
}

void TPictureBox::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    FScaled = ScaledToFit(FOriginal, size());
}

// The cache's results, shared with the worker jobs so that a job that finishes after the
// cache is gone finds nobody to tell and drops its picture.
struct TPictureCache::TShared
{
    QMutex Lock;
    QPointer<TPictureCache> Owner;
    QList<TKey> Pending;
};

TPictureCache::TPictureCache(QObject* Parent)
    : QObject(Parent)
    , FShared(std::make_shared<TShared>())
{
    FShared->Owner = this;
}

TPictureCache::~TPictureCache()
{
    QMutexLocker Locker(&FShared->Lock);
    FShared->Owner = nullptr;
}

TPictureCache::TKey TPictureCache::KeyOf(const QString& FileName, const QSize& Size)
{
    const QFileInfo Info(FileName);
    return { FileName, Info.size(), Info.lastModified().toMSecsSinceEpoch(), Size };
}

void TPictureCache::Prefetch(const QString& FileName, const QSize& Size)
{
    if (FileName.isEmpty() || Size.isEmpty() || !QFileInfo(FileName).isFile())
        return;
    const TKey Key = KeyOf(FileName, Size);
    for (const TEntry& Entry : FEntries) {
        if (Entry.Key == Key)
            return;
    }
    {
        QMutexLocker Locker(&FShared->Lock);
        if (FShared->Pending.contains(Key))
            return;
        FShared->Pending.append(Key);
    }
    // Only the picture on screen stays while the next is decoded.
    while (FEntries.size() > 1)
        FEntries.pop_back();
    std::shared_ptr<TShared> Shared = FShared;
    QThreadPool::globalInstance()->start([Shared, Key] {
        const QImage Picture = TPictureBox::ScaledToFit(TPictureBox::ReadToFit(Key.FileName, Key.Size), Key.Size);
        QMutexLocker Locker(&Shared->Lock);
        Shared->Pending.removeOne(Key);
        if (!Shared->Owner)
            return;
        QMetaObject::invokeMethod(
            Shared->Owner.data(),
            [Owner = Shared->Owner, Key, Picture] {
                if (Owner)
                    Owner->Store(Key, Picture);
            },
            Qt::QueuedConnection);
    });
}

void TPictureCache::Store(const TKey& Key, const QImage& Picture)
{
    if (Picture.isNull())
        return;
    FEntries.remove_if([&Key](const TEntry& Entry) { return Entry.Key == Key; });
    // Behind the picture on screen, which stays first.
    FEntries.insert(FEntries.empty() ? FEntries.end() : std::next(FEntries.begin()), { Key, Picture });
    while (FEntries.size() > CacheSize)
        FEntries.pop_back();
    emit Ready();
}

bool TPictureCache::Find(const QString& FileName, const QSize& Size, QImage& Original, QImage& Scaled)
{
    if (FileName.isEmpty() || FEntries.empty())
        return false;
    const TKey Key = KeyOf(FileName, Size);
    for (auto Entry = FEntries.begin(); Entry != FEntries.end(); ++Entry) {
        if (Entry->Key == Key) {
            FEntries.splice(FEntries.begin(), FEntries, Entry); // on screen now
            Original = FEntries.front().Picture;
            Scaled = Original;
            return true;
        }
    }
    return false;
}

bool TPictureCache::IsBusy() const
{
    QMutexLocker Locker(&FShared->Lock);
    return !FShared->Pending.isEmpty();
}

void TPictureCache::Clear()
{
    FEntries.clear();
}
