// SPDX-License-Identifier: GPL-3.0-or-later
#include "WaveFile.h"
#include "Error.h"
#include "TestHome.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// EXPECT is used because the helper returns a value; the read file's contents are returned whole.
QByteArray readAll(const QString& fileName)
{
    QFile file(fileName);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << fileName.toStdString();
    return file.readAll();
}

void writeAll(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // Truncate makes the file hold exactly the given bytes, whatever it held before.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Reads four little-endian bytes at the byte offset; the caller must ensure the offset plus four
// lies within the bytes.
std::uint32_t u32At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

std::uint16_t u16At(const QByteArray& bytes, int at)
{
    return qFromLittleEndian<std::uint16_t>(bytes.constData() + at);
}

class WaveFileTest : public ::testing::Test
{
protected:
    TestHome m_home;
    // m_home is declared first, so it is constructed before m_wave uses its path.
    QString m_wave = m_home.path() + QStringLiteral("Temp.wav");
};

TEST_F(WaveFileTest, HeaderOfTheRecordingFormatIsByteExact)
{
    // Channels 2, 16 bits and 22050 Hz, the format recording works in.
    writeWaveHeader(2, 16, m_wave, 22050);
    const QByteArray expected = QByteArray::fromHex("52494646"
                                                    "24000000"
                                                    "57415645"
                                                    "666d7420"
                                                    "10000000"
                                                    "0100"
                                                    "0200"
                                                    "22560000"
                                                    "88580100"
                                                    "0400"
                                                    "1000"
                                                    "64617461"
                                                    "00000000");
    // The whole file is compared, so any extra or missing byte fails as well as a wrong field.
    EXPECT_EQ(readAll(m_wave), expected);
}

TEST_F(WaveFileTest, HeaderFieldsFollowTheArguments)
{
    struct Case
    {
        int channels, bits, rate;
        std::uint32_t byteRate;
        std::uint16_t blockAlign;
    };
    // Byte rate is rate × channels × bits / 8 and block align is channels × bits / 8: for 6
    // channels of 24 bits the align is 18 and the byte rate 96000 × 18 = 1728000.
    const Case cases[] = {
        { 1, 8, 8000, 8000, 1 },
        { 1, 16, 44100, 88200, 2 },
        { 2, 16, 48000, 192000, 4 },
        { 6, 24, 96000, 1728000, 18 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, " << c.bits << " bits, " << c.rate << " Hz");
        writeWaveHeader(c.channels, c.bits, m_wave, c.rate);
        const QByteArray header = readAll(m_wave);
        // The size is asserted first, so the reads at offsets 22 to 35 stay within the header.
        ASSERT_EQ(header.size(), WaveHeaderSize);
        EXPECT_EQ(u16At(header, 22), c.channels);
        EXPECT_EQ(u32At(header, 24), std::uint32_t(c.rate));
        EXPECT_EQ(u32At(header, 28), c.byteRate);
        EXPECT_EQ(u16At(header, 32), c.blockAlign);
        EXPECT_EQ(u16At(header, 34), c.bits);
    }
}

TEST_F(WaveFileTest, HeaderReplacesALongerFile)
{
    // A file of 5000 bytes is overwritten, so the header is written over it and nothing of the old
    // content is left after it.
    writeAll(m_wave, QByteArray(5000, 'x'));
    writeWaveHeader(2, 16, m_wave, 22050);
    const QByteArray header = readAll(m_wave);
    EXPECT_EQ(header.size(), WaveHeaderSize);
    EXPECT_TRUE(header.startsWith("RIFF"));
}

TEST_F(WaveFileTest, HeaderIntoAnUnwritablePlaceRaises)
{
    // The folder does not exist, so the file cannot be created and writeWaveHeader raises.
    EXPECT_THROW(writeWaveHeader(2, 16, m_home.path() + QStringLiteral("missing/Temp.wav"), 22050), Error);
}

// Sizes after appending sound data to the header, as the recorder does.
TEST_F(WaveFileTest, FinishingFixesTheSizesFromTheFileLength)
{
    struct Case
    {
        const char* name;
        int appended; // bytes behind the header
        std::uint32_t dataSize; // whole 4-byte frames only
    };
    const Case cases[] = {
        { "nothing recorded", 0, 0 },
        { "one second", 88200, 88200 },
        { "cut inside a frame", 88203, 88200 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh header, so earlier cases leave nothing behind.
        writeWaveHeader(2, 16, m_wave, 22050);
        {
            QFile file(m_wave);
            ASSERT_TRUE(file.open(QIODevice::Append));
            file.write(QByteArray(c.appended, '\x11'));
        }
        // The sizes come from the file length: 88203 appended bytes keep 88200, and the 3 bytes of
        // the cut frame are removed from the file.
        finishWaveFile(m_wave);
        const QByteArray bytes = readAll(m_wave);
        ASSERT_EQ(bytes.size(), qsizetype(WaveHeaderSize + c.dataSize));
        // The RIFF size is 36 plus the data size, which is the file length minus 8 for a header of
        // WaveHeaderSize bytes.
        EXPECT_EQ(u32At(bytes, 4), 36 + c.dataSize);
        EXPECT_EQ(u32At(bytes, 40), c.dataSize);
        EXPECT_EQ(u32At(bytes, 24), 22050u) << "format fields stay";
    }
}

TEST_F(WaveFileTest, FinishingFindsTheDataBehindOtherChunks)
{
    // A header with a LIST chunk of odd length (padded) between "fmt " and "data".
    QByteArray bytes = QByteArray::fromHex("52494646"
                                           "00000000"
                                           "57415645" // RIFF, size, WAVE
                                           "666d7420"
                                           "10000000"
                                           "0100"
                                           "0100"
                                           "401f0000"
                                           "803e0000"
                                           "0200"
                                           "1000"
                                           "4c495354"
                                           "03000000"
                                           "616263"
                                           "00" // LIST "abc" and its pad byte
                                           "64617461"
                                           "00000000");
    // The offset is taken before the sound bytes are added, so it points at the first byte of
    // sound.
    const int dataOffset = bytes.size();
    bytes.append(QByteArray(100, '\x22'));
    writeAll(m_wave, bytes);

    // waveDataOffset walks past the LIST chunk and its pad byte to the data chunk's content.
    EXPECT_EQ(waveDataOffset(m_wave), dataOffset);
    finishWaveFile(m_wave);
    const QByteArray finished = readAll(m_wave);
    EXPECT_EQ(u32At(finished, 4), std::uint32_t(finished.size() - 8));
    // The data chunk's size field is the four bytes just before its content, wherever that chunk
    // sits.
    EXPECT_EQ(u32At(finished, dataOffset - 4), 100u);
}

TEST_F(WaveFileTest, FilesThatAreNoWaveRaise)
{
    const QByteArray notWaves[] = {
        QByteArray("plain text, no sound"),
        QByteArray::fromHex("52494646240000005741564566"), // cut inside the first chunk head
        QByteArray::fromHex("524946460c00000057415645"), // RIFF/WAVE without a data chunk
    };
    for (const QByteArray& bytes : notWaves) {
        SCOPED_TRACE(bytes.toHex().toStdString());
        writeAll(m_wave, bytes);
        EXPECT_THROW(waveDataOffset(m_wave), Error);
        EXPECT_THROW(finishWaveFile(m_wave), Error);
        // A file rejected by either call is left exactly as it was.
        EXPECT_EQ(readAll(m_wave), bytes) << "a file that is not a wave stays untouched";
    }
    // A file that does not exist raises as well.
    EXPECT_THROW(waveDataOffset(m_home.path() + QStringLiteral("none.wav")), Error);
}

} // namespace
