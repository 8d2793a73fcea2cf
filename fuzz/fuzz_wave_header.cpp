// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the wave file headers the recorder reads: any bytes as a wave file,
// handed to waveDataOffset and, when that finds the sound data, to finishWaveFile. A file
// that is no wave file may only raise Error. The offset found must lie inside the file, just
// behind a "data" chunk head; the finished file must keep that offset, carry size fields that
// agree with its length, be no longer than before, and stay as it is when finished again.
// The header written for a recording must read back.
#include "Error.h"
#include "FuzzSupport.h"
#include "WaveFile.h"

#include <QtEndian>

using Fuzz::check;

namespace {

std::uint32_t u32At(const QByteArray& bytes, qsizetype at)
{
    return qFromLittleEndian<std::uint32_t>(bytes.constData() + at);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString file = Fuzz::scratchFolder() + QStringLiteral("Temp.wav");
    const QByteArray input = Fuzz::bytes(data, size);

    // The first bytes as the recorder's format: the header it writes always reads back.
    if (size >= 3) {
        writeWaveHeader(1 + data[0] % 2, 8 * (1 + data[1] % 4), file, 8000 + 100 * data[2]);
        check(waveDataOffset(file) == WaveHeaderSize, "a written header does not read back");
    }

    Fuzz::writeFile(file, input);
    std::int64_t offset = 0;
    try {
        offset = waveDataOffset(file);
    } catch (const Error&) {
        return 0;
    }
    check(offset >= 20 && offset <= input.size(), "the sound data starts outside the file");
    check(input.mid(offset - 8, 4) == "data", "the sound data does not follow a data chunk head");

    finishWaveFile(file);
    const QByteArray finished = Fuzz::readFile(file);
    check(finished.size() <= input.size() && finished.size() >= offset, "finishing changed the file's length wrongly");
    check(finished.left(4) == input.left(4) && finished.mid(8, offset - 12) == input.mid(8, offset - 12),
        "finishing changed more than the size fields");
    check(waveDataOffset(file) == offset, "finishing moved the sound data");
    check(u32At(finished, 4) == std::uint32_t(finished.size() - 8), "the RIFF size is wrong");
    check(u32At(finished, offset - 4) == std::uint32_t(finished.size() - offset), "the data size is wrong");
    finishWaveFile(file);
    check(Fuzz::readFile(file) == finished, "finishing twice changed the file");
    return 0;
}
