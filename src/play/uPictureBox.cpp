// SPDX-License-Identifier: GPL-3.0-or-later
#include "uPictureBox.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMutex>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QThreadPool>

#include <algorithm>

#ifdef TUMBALO_HAVE_LIBJPEG
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>
#endif

namespace {

// The picture on screen and the next.
constexpr std::size_t CacheSize = 2;

#ifdef TUMBALO_HAVE_LIBJPEG

// Where a JPEG's pixels go: a picture of Width x Height in the file's own orientation, written
// turned as Turn says into Out (Format_RGB32, Stride pixels a line).
struct TJpegTarget
{
    int Width = 0;
    int Height = 0;
    QImageIOHandler::Transformations Turn;
    std::uint32_t* Out = nullptr;
    qsizetype Stride = 0;
};

struct TJpegError
{
    jpeg_error_mgr Manager;
    std::jmp_buf Jump;
};

[[noreturn]] void JpegFail(j_common_ptr Info)
{
    std::longjmp(reinterpret_cast<TJpegError*>(Info->err)->Jump, 1);
}

void JpegWarning(j_common_ptr, int) { }

// Two pixels mixed, Weight (0 to 256) of B: each 8-bit channel at once, two in a register.
inline std::uint32_t Mix(std::uint32_t A, std::uint32_t B, std::uint32_t Weight)
{
    const std::uint32_t Keep = 256 - Weight;
    const std::uint32_t RedBlue = ((A & 0x00FF00FFu) * Keep + (B & 0x00FF00FFu) * Weight + 0x00800080u) >> 8;
    const std::uint32_t Green = ((A >> 8 & 0x00FF00FFu) * Keep + (B >> 8 & 0x00FF00FFu) * Weight + 0x00800080u);
    return (RedBlue & 0x00FF00FFu) | (Green & 0xFF00FF00u) | 0xFF000000u;
}

// Source position of each of Count target positions over Source, as the first of the two
// source positions mixed and the weight of the second (0 to 256): a bilinear resampling, good
// while the source is at most twice the target.
void MapPositions(int Source, int Count, int* First, std::uint32_t* Weight)
{
    for (int I = 0; I < Count; ++I) {
        const double At = std::max(0.0, (I + 0.5) * Source / Count - 0.5);
        const int Whole = std::min(int(At), Source - 1);
        First[I] = Whole;
        Weight[I] = Whole + 1 < Source ? std::uint32_t((At - Whole) * 256 + 0.5) : 0;
    }
}

// Decodes the JPEG in File into Target, row by row: libjpeg scales it by its DCT (by a half,
// quarter or eighth) to the smallest size of at least the target's, a bilinear pass takes it the rest of the way, and
// each row goes straight to its place in the turned picture. Only a few rows are held besides
// the picture itself, never the photo at its full size. False when the file is no JPEG this
// can read (CMYK, broken) or needs more than halving after the DCT's scaling; the caller then
// reads it the general way. Plain data only here: a failure jumps back to setjmp.
bool DecodeJpeg(std::FILE* File, const TJpegTarget& Target)
{
    jpeg_decompress_struct Info {};
    TJpegError Error {};
    Info.err = jpeg_std_error(&Error.Manager);
    Error.Manager.error_exit = JpegFail;
    Error.Manager.emit_message = JpegWarning;
    // Rows, positions and weights, in one block.
    void* volatile Block = nullptr;
    if (setjmp(Error.Jump)) {
        jpeg_destroy_decompress(&Info);
        std::free(Block);
        return false;
    }
    jpeg_create_decompress(&Info);
    jpeg_stdio_src(&Info, File);
    jpeg_read_header(&Info, TRUE);
    if (Info.jpeg_color_space == JCS_CMYK || Info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    Info.out_color_space = JCS_EXT_BGRX; // 0xffRRGGBB in memory, as Format_RGB32 has it
#else
    Info.out_color_space = JCS_EXT_XRGB;
#endif
    Info.scale_denom = 8;
    // Eighths of a power of two only: libjpeg has fast code for those, not for 3/8 or 6/8.
    for (Info.scale_num = 1; Info.scale_num < 8; Info.scale_num *= 2) {
        jpeg_calc_output_dimensions(&Info);
        if (int(Info.output_width) >= Target.Width && int(Info.output_height) >= Target.Height)
            break;
    }
    jpeg_calc_output_dimensions(&Info);
    const int Width = int(Info.output_width);
    const int Height = int(Info.output_height);
    if (Width < Target.Width || Height < Target.Height || Width > 2 * Target.Width || Height > 2 * Target.Height) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    const std::size_t Line = std::size_t(Width) * 4;
    const std::size_t Row = std::size_t(Target.Width) * 4;
    Block = std::malloc(Line + 2 * Row + std::size_t(Target.Width) * (sizeof(int) + 4)
        + std::size_t(Target.Height) * (sizeof(int) + 4));
    if (!Block) {
        jpeg_destroy_decompress(&Info);
        return false;
    }
    auto* Decoded = static_cast<std::uint32_t*>(Block);
    std::uint32_t* Rows[2] = { Decoded + Width, Decoded + Width + Target.Width };
    int* Column = reinterpret_cast<int*>(Rows[1] + Target.Width);
    auto* ColumnWeight = reinterpret_cast<std::uint32_t*>(Column + Target.Width);
    int* Source = reinterpret_cast<int*>(ColumnWeight + Target.Width);
    auto* SourceWeight = reinterpret_cast<std::uint32_t*>(Source + Target.Height);
    MapPositions(Width, Target.Width, Column, ColumnWeight);
    MapPositions(Height, Target.Height, Source, SourceWeight);

    // Where pixel (X, Y) of the file's picture goes: mirrored and flipped first, then turned a
    // quarter clockwise, as the EXIF orientation says.
    const bool Mirror = Target.Turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool Flip = Target.Turn.testFlag(QImageIOHandler::TransformationFlip);
    const bool Quarter = Target.Turn.testFlag(QImageIOHandler::TransformationRotate90);
    const auto Place = [&](qsizetype X, qsizetype Y) {
        const qsizetype Col = Mirror ? Target.Width - 1 - X : X;
        const qsizetype Lin = Flip ? Target.Height - 1 - Y : Y;
        return Quarter ? Col * Target.Stride + (Target.Height - 1 - Lin) : Lin * Target.Stride + Col;
    };
    const qsizetype Step = Place(1, 0) - Place(0, 0);

    jpeg_start_decompress(&Info);
    int Loaded = -1; // the last source row resampled across, kept in Rows[Loaded % 2]
    for (int Y = 0; Y < Target.Height; ++Y) {
        const int Top = Source[Y];
        const int Bottom = std::min(Top + 1, Height - 1);
        while (Loaded < Bottom) {
            JSAMPROW Samples = reinterpret_cast<JSAMPROW>(Decoded);
            jpeg_read_scanlines(&Info, &Samples, 1);
            ++Loaded;
            std::uint32_t* Across = Rows[Loaded % 2];
            for (int X = 0; X < Target.Width; ++X) {
                const int Left = Column[X];
                Across[X] = Mix(Decoded[Left], Decoded[std::min(Left + 1, Width - 1)], ColumnWeight[X]);
            }
        }
        const std::uint32_t* Upper = Rows[Top % 2];
        const std::uint32_t* Lower = Rows[Bottom % 2];
        const std::uint32_t Weight = SourceWeight[Y];
        std::uint32_t* Out = Target.Out + Place(0, Y);
        for (int X = 0; X < Target.Width; ++X, Out += Step)
            *Out = Mix(Upper[X], Lower[X], Weight);
    }
    // The rows below the last needed stay unread.
    jpeg_destroy_decompress(&Info);
    std::free(Block);
    return true;
}

// The JPEG in FileName at Size (in its own orientation), turned as Turn says; null when
// DecodeJpeg cannot do it. Spare, when it has the picture's size and no other holder, takes
// the pixels: no fresh memory to map and fault in.
QImage ReadJpeg(const QString& FileName, const QSize& Size, QImageIOHandler::Transformations Turn, QImage& Spare)
{
    std::FILE* File = std::fopen(QFile::encodeName(FileName).constData(), "rbe");
    if (!File)
        return {};
    const QSize Turned = Turn.testFlag(QImageIOHandler::TransformationRotate90) ? Size.transposed() : Size;
    QImage Picture;
    if (Spare.size() == Turned && Spare.format() == QImage::Format_RGB32 && Spare.isDetached())
        Picture = std::move(Spare);
    else {
        Spare = QImage(); // gone before the new picture comes
        Picture = QImage(Turned, QImage::Format_RGB32);
    }
    const bool Done = !Picture.isNull()
        && DecodeJpeg(File,
            { Size.width(), Size.height(), Turn, reinterpret_cast<std::uint32_t*>(Picture.bits()),
                Picture.bytesPerLine() / 4 });
    std::fclose(File);
    return Done ? Picture : QImage();
}

#endif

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

QImage TPictureBox::ReadToFit(const QString& FileName, const QSize& Box, QImage Spare)
{
    QImageReader Reader(FileName);
    Reader.setAutoTransform(true);
    const QSize Stored = Reader.size(); // as the file stores it, before turning
    if (Stored.isValid() && !Box.isEmpty()) {
        // The scaled size is given in the file's own orientation; turning comes after it.
        const bool Turned = Reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize Shown = Turned ? Stored.transposed() : Stored;
        const QSize Fit = Shown.scaled(Box, Qt::KeepAspectRatio);
        const bool Smaller = Fit.width() < Shown.width() && !Fit.isEmpty();
#ifdef TUMBALO_HAVE_LIBJPEG
        // A JPEG goes straight to its size on screen, without the photo at its full size in
        // between (48 MB for 12 megapixels).
        if (Reader.format() == "jpeg") {
            QImage Picture = ReadJpeg(
                FileName, Smaller ? (Turned ? Fit.transposed() : Fit) : Stored, Reader.transformation(), Spare);
            if (!Picture.isNull())
                return Picture;
        }
#endif
        if (Smaller)
            Reader.setScaledSize(Turned ? Fit.transposed() : Fit);
    }
    Spare = QImage();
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
    // The margins in the colour the window's background has; below a picture that lets it show
    // through too.
    const bool Opaque = !FScaled.isNull() && !FScaled.hasAlphaChannel();
    const QRegion Margins = QRegion(Event->rect()) - (Opaque ? Target : QRect());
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
    // Only the picture on screen stays while the next is decoded. The others are let go by the
    // worker, before it decodes: giving back tens of megabytes takes milliseconds, which the
    // window's thread, just done with a key, does not spend.
    QList<QImage> Done;
    while (FEntries.size() > 1) {
        Done.append(std::move(FEntries.back().Picture));
        FEntries.pop_back();
    }
    std::shared_ptr<TShared> Shared = FShared;
    QThreadPool::globalInstance()->start([Shared, Key, Done = std::move(Done)]() mutable {
        // The picture shown before lends its memory when it has the size needed (photos of one
        // camera all have); the rest goes before the decoding.
        QImage Spare = Done.isEmpty() ? QImage() : Done.takeFirst();
        Done.clear();
        QImage Picture
            = TPictureBox::ScaledToFit(TPictureBox::ReadToFit(Key.FileName, Key.Size, std::move(Spare)), Key.Size);
        // In the window's pixel format, so that painting it is a plain copy.
        if (!Picture.isNull())
            Picture.convertTo(Picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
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
