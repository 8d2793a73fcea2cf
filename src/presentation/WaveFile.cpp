// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveFile.h"

#include "Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QtEndian>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>

namespace {

void putU16(char* at, std::uint16_t value)
{
    // RIFF fields are little-endian, whatever the host's byte order.
    qToLittleEndian(value, at);
}

void putU32(char* at, std::uint32_t value)
{
    qToLittleEndian(value, at);
}

QString cannotWrite(const QString& fileName, const QFile& file)
{
    return QCoreApplication::translate("WaveFile", "The sound file \"%1\" cannot be written: %2")
        .arg(fileName, file.errorString());
}

QString notAWave(const QString& fileName)
{
    return QCoreApplication::translate("WaveFile", "The file \"%1\" is not a wave sound file.").arg(fileName);
}

struct WaveLayout
{
    // For a header from writeWaveHeader this is 44.
    std::int64_t dataOffset; // first sound byte
    std::uint16_t blockAlign; // bytes per frame, from the fmt chunk (0 when it has none)
};

// Walks the chunks of an open RIFF/WAVE file up to its data chunk.
WaveLayout readLayout(QFile& file, const QString& fileName)
{
    char head[12];
    // The first 12 bytes must be "RIFF", a 32-bit size, and "WAVE".
    if (file.read(head, 12) != 12 || memcmp(head, "RIFF", 4) != 0 || memcmp(head + 8, "WAVE", 4) != 0)
        throw Error(notAWave(fileName));
    std::uint16_t blockAlign = 0;
    std::int64_t position = 12;
    const std::int64_t length = file.size();
    // Each chunk needs an 8-byte head; a file that ends or fails to read before a data chunk is
    // refused as not a wave.
    while (position + 8 <= length) {
        char chunkHead[8];
        if (!file.seek(position) || file.read(chunkHead, 8) != 8)
            break;
        const std::uint32_t chunkSize = qFromLittleEndian<std::uint32_t>(chunkHead + 4);
        if (memcmp(chunkHead, "data", 4) == 0)
            return { position + 8, blockAlign };
        if (memcmp(chunkHead, "fmt ", 4) == 0 && chunkSize >= 16) {
            char format[16];
            if (file.read(format, 16) != 16)
                break;
            // The fmt body holds the block align at byte 12: channels times bytes per sample.
            blockAlign = qFromLittleEndian<std::uint16_t>(format + 12);
        }
        // Chunks are padded to an even length.
        position += 8 + std::int64_t(chunkSize) + (chunkSize & 1);
    }
    throw Error(notAWave(fileName));
}

} // namespace

void writeWaveHeader(int channels, int bitsPerSample, const QString& fileName, int sampleRate)
{
    const int bytesPerSample = bitsPerSample / 8;
    std::array<char, WaveHeaderSize> header {};
    memcpy(header.data() + 0, "RIFF", 4);
    // The RIFF size counts every byte after its first 8.
    putU32(header.data() + 4, WaveHeaderSize - 8);
    memcpy(header.data() + 8, "WAVE", 4);
    memcpy(header.data() + 12, "fmt ", 4);
    putU32(header.data() + 16, 16);
    putU16(header.data() + 20, 1); // PCM
    putU16(header.data() + 22, std::uint16_t(channels));
    putU32(header.data() + 24, std::uint32_t(sampleRate));
    // The byte rate, e.g. 2 channels at 44100 Hz with 2-byte samples give 176400.
    putU32(header.data() + 28, std::uint32_t(channels * sampleRate * bytesPerSample));
    putU16(header.data() + 32, std::uint16_t(bytesPerSample * channels));
    putU16(header.data() + 34, std::uint16_t(bitsPerSample));
    memcpy(header.data() + 36, "data", 4);
    // The data size stays 0 until finishWaveFile sets it from the file's length.
    putU32(header.data() + 40, 0);

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Error(cannotWrite(fileName, file));
    if (file.write(header.data(), header.size()) != qint64(header.size()) || !file.flush())
        throw Error(cannotWrite(fileName, file));
}

std::int64_t waveDataOffset(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw Error(notAWave(fileName));
    return readLayout(file, fileName).dataOffset;
}

void finishWaveFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite))
        throw Error(cannotWrite(fileName, file));
    const WaveLayout layout = readLayout(file, fileName);
    // Everything behind the header counts as sound, trimmed to whole frames: 10003 bytes with a
    // block align of 4 keep 10000.
    std::int64_t dataBytes = std::max<std::int64_t>(0, file.size() - layout.dataOffset);
    if (layout.blockAlign > 0)
        dataBytes -= dataBytes % layout.blockAlign;
    // The size fields are 32-bit: a longer recording keeps only what they can describe.
    const std::int64_t limit = std::int64_t(std::numeric_limits<std::uint32_t>::max()) - layout.dataOffset;
    if (dataBytes > limit)
        dataBytes = limit - (layout.blockAlign > 0 ? limit % layout.blockAlign : 0);
    const std::int64_t length = layout.dataOffset + dataBytes;
    // Drops any partial frame or bytes beyond the 32-bit limit from the file itself.
    if (file.size() != length && !file.resize(length))
        throw Error(cannotWrite(fileName, file));

    char size[4];
    // The RIFF size is the whole length minus its 8-byte head.
    putU32(size, std::uint32_t(length - 8));
    if (!file.seek(4) || file.write(size, 4) != 4)
        throw Error(cannotWrite(fileName, file));
    putU32(size, std::uint32_t(dataBytes));
    // The data chunk's size field sits in the 4 bytes right before the data.
    if (!file.seek(layout.dataOffset - 4) || file.write(size, 4) != 4 || !file.flush())
        throw Error(cannotWrite(fileName, file));
}
