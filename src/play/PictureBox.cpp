// SPDX-License-Identifier: GPL-3.0-or-later
#include "PictureBox.h"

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
struct JpegTarget
{
    int width = 0;
    int height = 0;
    QImageIOHandler::Transformations turn;
    std::uint32_t* out = nullptr;
    qsizetype stride = 0;
};

struct JpegError
{
    jpeg_error_mgr manager;
    std::jmp_buf jump;
};

[[noreturn]] void jpegFail(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1);
}

void jpegWarning(j_common_ptr, int) { }

// Two pixels mixed, weight (0 to 256) of b: each 8-bit channel at once, two in a register.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t weight)
{
    const std::uint32_t keep = 256 - weight;
    const std::uint32_t redBlue = ((a & 0x00FF00FFu) * keep + (b & 0x00FF00FFu) * weight + 0x00800080u) >> 8;
    const std::uint32_t green = ((a >> 8 & 0x00FF00FFu) * keep + (b >> 8 & 0x00FF00FFu) * weight + 0x00800080u);
    return (redBlue & 0x00FF00FFu) | (green & 0xFF00FF00u) | 0xFF000000u;
}

// source position of each of count target positions over source, as the first of the two
// source positions mixed and the weight of the second (0 to 256): a bilinear resampling, good
// while the source is at most twice the target.
void mapPositions(int source, int count, int* first, std::uint32_t* weight)
{
    for (int i = 0; i < count; ++i) {
        const double at = std::max(0.0, (i + 0.5) * source / count - 0.5);
        const int whole = std::min(int(at), source - 1);
        first[i] = whole;
        weight[i] = whole + 1 < source ? std::uint32_t((at - whole) * 256 + 0.5) : 0;
    }
}

// Decodes the JPEG in file into target, row by row: libjpeg scales it by its DCT (by a half,
// quarter or eighth) to the smallest size of at least the target's, a bilinear pass takes it the rest of the way, and
// each row goes straight to its place in the turned picture. Only a few rows are held besides
// the picture itself, never the photo at its full size. False when the file is no JPEG this
// can read (CMYK, broken) or needs more than halving after the DCT's scaling; the caller then
// reads it the general way. Plain data only here: a failure jumps back to setjmp.
bool decodeJpeg(std::FILE* file, const JpegTarget& target)
{
    jpeg_decompress_struct info {};
    JpegError error {};
    info.err = jpeg_std_error(&error.manager);
    error.manager.error_exit = jpegFail;
    error.manager.emit_message = jpegWarning;
    // Rows, positions and weights, in one block.
    void* volatile block = nullptr;
    if (setjmp(error.jump)) {
        jpeg_destroy_decompress(&info);
        std::free(block);
        return false;
    }
    jpeg_create_decompress(&info);
    jpeg_stdio_src(&info, file);
    jpeg_read_header(&info, TRUE);
    if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
        jpeg_destroy_decompress(&info);
        return false;
    }
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    info.out_color_space = JCS_EXT_BGRX; // 0xffRRGGBB in memory, as Format_RGB32 has it
#else
    info.out_color_space = JCS_EXT_XRGB;
#endif
    info.scale_denom = 8;
    // Eighths of a power of two only: libjpeg has fast code for those, not for 3/8 or 6/8.
    for (info.scale_num = 1; info.scale_num < 8; info.scale_num *= 2) {
        jpeg_calc_output_dimensions(&info);
        if (int(info.output_width) >= target.width && int(info.output_height) >= target.height)
            break;
    }
    jpeg_calc_output_dimensions(&info);
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    if (width < target.width || height < target.height || width > 2 * target.width || height > 2 * target.height) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    const std::size_t line = std::size_t(width) * 4;
    const std::size_t row = std::size_t(target.width) * 4;
    block = std::malloc(line + 2 * row + std::size_t(target.width) * (sizeof(int) + 4)
        + std::size_t(target.height) * (sizeof(int) + 4));
    if (!block) {
        jpeg_destroy_decompress(&info);
        return false;
    }
    auto* decoded = static_cast<std::uint32_t*>(block);
    std::uint32_t* rows[2] = { decoded + width, decoded + width + target.width };
    int* column = reinterpret_cast<int*>(rows[1] + target.width);
    auto* columnWeight = reinterpret_cast<std::uint32_t*>(column + target.width);
    int* source = reinterpret_cast<int*>(columnWeight + target.width);
    auto* sourceWeight = reinterpret_cast<std::uint32_t*>(source + target.height);
    mapPositions(width, target.width, column, columnWeight);
    mapPositions(height, target.height, source, sourceWeight);

    // Where pixel (X, Y) of the file's picture goes: mirrored and flipped first, then turned a
    // quarter clockwise, as the EXIF orientation says.
    const bool mirror = target.turn.testFlag(QImageIOHandler::TransformationMirror);
    const bool flip = target.turn.testFlag(QImageIOHandler::TransformationFlip);
    const bool quarter = target.turn.testFlag(QImageIOHandler::TransformationRotate90);
    const auto place = [&](qsizetype x, qsizetype y) {
        const qsizetype col = mirror ? target.width - 1 - x : x;
        const qsizetype lin = flip ? target.height - 1 - y : y;
        return quarter ? col * target.stride + (target.height - 1 - lin) : lin * target.stride + col;
    };
    const qsizetype step = place(1, 0) - place(0, 0);

    jpeg_start_decompress(&info);
    int loaded = -1; // the last source row resampled across, kept in Rows[Loaded % 2]
    for (int y = 0; y < target.height; ++y) {
        const int top = source[y];
        const int bottom = std::min(top + 1, height - 1);
        while (loaded < bottom) {
            JSAMPROW samples = reinterpret_cast<JSAMPROW>(decoded);
            jpeg_read_scanlines(&info, &samples, 1);
            ++loaded;
            std::uint32_t* across = rows[loaded % 2];
            for (int x = 0; x < target.width; ++x) {
                const int left = column[x];
                across[x] = mix(decoded[left], decoded[std::min(left + 1, width - 1)], columnWeight[x]);
            }
        }
        const std::uint32_t* upper = rows[top % 2];
        const std::uint32_t* lower = rows[bottom % 2];
        const std::uint32_t weight = sourceWeight[y];
        std::uint32_t* out = target.out + place(0, y);
        for (int x = 0; x < target.width; ++x, out += step)
            *out = mix(upper[x], lower[x], weight);
    }
    // The rows below the last needed stay unread.
    jpeg_destroy_decompress(&info);
    std::free(block);
    return true;
}

// The JPEG in fileName at size (in its own orientation), turned as turn says; null when
// decodeJpeg cannot do it. spare, when it has the picture's size and no other holder, takes
// the pixels: no fresh memory to map and fault in.
QImage readJpeg(const QString& fileName, const QSize& size, QImageIOHandler::Transformations turn, QImage& spare)
{
    std::FILE* file = std::fopen(QFile::encodeName(fileName).constData(), "rbe");
    if (!file)
        return {};
    const QSize turned = turn.testFlag(QImageIOHandler::TransformationRotate90) ? size.transposed() : size;
    QImage picture;
    if (spare.size() == turned && spare.format() == QImage::Format_RGB32 && spare.isDetached())
        picture = std::move(spare);
    else {
        spare = QImage(); // gone before the new picture comes
        picture = QImage(turned, QImage::Format_RGB32);
    }
    const bool done = !picture.isNull()
        && decodeJpeg(file,
            { size.width(), size.height(), turn, reinterpret_cast<std::uint32_t*>(picture.bits()),
                picture.bytesPerLine() / 4 });
    std::fclose(file);
    return done ? picture : QImage();
}

#endif

} // namespace

PictureBox::PictureBox(QWidget* parent)
    : QWidget(parent)
{
    // The box paints every pixel of itself, the window's colour around the picture included, so
    // the window does not fill the area below it first: at 3840 x 2160 that fill alone is a
    // third of a repaint.
    setAttribute(Qt::WA_OpaquePaintEvent, true);
    setFocusPolicy(Qt::NoFocus);
}

QImage PictureBox::scaledToFit(const QImage& original, const QSize& box)
{
    if (original.isNull() || box.isEmpty())
        return {};
    if (original.size() == original.size().scaled(box, Qt::KeepAspectRatio))
        return original;
    return original.scaled(box, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

QImage PictureBox::readToFit(const QString& fileName, const QSize& box, QImage spare)
{
    QImageReader reader(fileName);
    reader.setAutoTransform(true);
    const QSize stored = reader.size(); // as the file stores it, before turning
    if (stored.isValid() && !box.isEmpty()) {
        // The scaled size is given in the file's own orientation; turning comes after it.
        const bool turned = reader.transformation().testFlag(QImageIOHandler::TransformationRotate90);
        const QSize shown = turned ? stored.transposed() : stored;
        const QSize fit = shown.scaled(box, Qt::KeepAspectRatio);
        const bool smaller = fit.width() < shown.width() && !fit.isEmpty();
#ifdef TUMBALO_HAVE_LIBJPEG
        // A JPEG goes straight to its size on screen, without the photo at its full size in
        // between (48 MB for 12 megapixels).
        if (reader.format() == "jpeg") {
            QImage picture = readJpeg(
                fileName, smaller ? (turned ? fit.transposed() : fit) : stored, reader.transformation(), spare);
            if (!picture.isNull())
                return picture;
        }
#endif
        if (smaller)
            reader.setScaledSize(turned ? fit.transposed() : fit);
    }
    spare = QImage();
    return reader.read();
}

void PictureBox::setPicture(const QImage& original, const QImage& scaled)
{
    m_original = original;
    const QSize fit = original.size().scaled(size(), Qt::KeepAspectRatio);
    m_scaled = !scaled.isNull() && scaled.size() == fit ? scaled : scaledToFit(original, size());
    update();
}

void PictureBox::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const QRect target(QPoint((width() - m_scaled.width()) / 2, (height() - m_scaled.height()) / 2), m_scaled.size());
    // The margins in the colour the window's background has; below a picture that lets it show
    // through too.
    const bool opaque = !m_scaled.isNull() && !m_scaled.hasAlphaChannel();
    const QRegion margins = QRegion(event->rect()) - (opaque ? target : QRect());
    const QColor background
        = parentWidget() ? parentWidget()->palette().color(QPalette::Window) : palette().color(QPalette::Window);
    for (const QRect& part : margins)
        painter.fillRect(part, background);
    if (!m_scaled.isNull())
        painter.drawImage(target, m_scaled);
}

void PictureBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_scaled = scaledToFit(m_original, size());
}

// The cache's results, shared with the worker jobs so that a job that finishes after the
// cache is gone finds nobody to tell and drops its picture.
struct PictureCache::Shared
{
    QMutex lock;
    QPointer<PictureCache> owner;
    QList<Key> pending;
};

PictureCache::PictureCache(QObject* parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
{
    m_shared->owner = this;
}

PictureCache::~PictureCache()
{
    QMutexLocker locker(&m_shared->lock);
    m_shared->owner = nullptr;
}

PictureCache::Key PictureCache::keyOf(const QString& fileName, const QSize& size)
{
    const QFileInfo info(fileName);
    return { fileName, info.size(), info.lastModified().toMSecsSinceEpoch(), size };
}

void PictureCache::prefetch(const QString& fileName, const QSize& size)
{
    if (fileName.isEmpty() || size.isEmpty() || !QFileInfo(fileName).isFile())
        return;
    const Key key = keyOf(fileName, size);
    for (const Entry& entry : m_entries) {
        if (entry.key == key)
            return;
    }
    {
        QMutexLocker locker(&m_shared->lock);
        if (m_shared->pending.contains(key))
            return;
        m_shared->pending.append(key);
    }
    // Only the picture on screen stays while the next is decoded. The others are let go by the
    // worker, before it decodes: giving back tens of megabytes takes milliseconds, which the
    // window's thread, just done with a key, does not spend.
    QList<QImage> done;
    while (m_entries.size() > 1) {
        done.append(std::move(m_entries.back().picture));
        m_entries.pop_back();
    }
    std::shared_ptr<Shared> shared = m_shared;
    QThreadPool::globalInstance()->start([shared, key, done = std::move(done)]() mutable {
        // The picture shown before lends its memory when it has the size needed (photos of one
        // camera all have); the rest goes before the decoding.
        QImage spare = done.isEmpty() ? QImage() : done.takeFirst();
        done.clear();
        QImage picture
            = PictureBox::scaledToFit(PictureBox::readToFit(key.fileName, key.size, std::move(spare)), key.size);
        // In the window's pixel format, so that painting it is a plain copy.
        if (!picture.isNull())
            picture.convertTo(picture.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        QMutexLocker locker(&shared->lock);
        shared->pending.removeOne(key);
        if (!shared->owner)
            return;
        QMetaObject::invokeMethod(
            shared->owner.data(),
            [owner = shared->owner, key, picture] {
                if (owner)
                    owner->store(key, picture);
            },
            Qt::QueuedConnection);
    });
}

void PictureCache::store(const Key& key, const QImage& picture)
{
    if (picture.isNull())
        return;
    m_entries.remove_if([&key](const Entry& entry) { return entry.key == key; });
    // Behind the picture on screen, which stays first.
    m_entries.insert(m_entries.empty() ? m_entries.end() : std::next(m_entries.begin()), { key, picture });
    while (m_entries.size() > CacheSize)
        m_entries.pop_back();
    emit ready();
}

bool PictureCache::find(const QString& fileName, const QSize& size, QImage& original, QImage& scaled)
{
    if (fileName.isEmpty() || m_entries.empty())
        return false;
    const Key key = keyOf(fileName, size);
    for (auto entry = m_entries.begin(); entry != m_entries.end(); ++entry) {
        if (entry->key == key) {
            m_entries.splice(m_entries.begin(), m_entries, entry); // on screen now
            original = m_entries.front().picture;
            scaled = original;
            return true;
        }
    }
    return false;
}

bool PictureCache::isBusy() const
{
    QMutexLocker locker(&m_shared->lock);
    return !m_shared->pending.isEmpty();
}

void PictureCache::clear()
{
    m_entries.clear();
}
