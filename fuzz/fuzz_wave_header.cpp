// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the wave file headers the recorder reads: any bytes as a wave file,
// handed to WaveDataOffset and, when that finds the sound data, to FinishWaveFile. A file
// that is no wave file may only raise Error. The offset found must lie inside the file, just
// behind a "data" chunk head; the finished file must keep that offset, carry size fields that
// agree with its length, be no longer than before, and stay as it is when finished again.
// The header written for a recording must read back.
#include "Error.h"
#include "FuzzSupport.h"
#include "uWaveFile.h"

#include <QtEndian>

using Fuzz::Check;

namespace {

std::uint32_t U32At(const QByteArray& Bytes, qsizetype At)
{
    return qFromLittleEndian<std::uint32_t>(Bytes.constData() + At);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString File = Fuzz::ScratchFolder() + QStringLiteral("Temp.wav");
    const QByteArray Input = Fuzz::Bytes(Data, Size);

    // The first bytes as the recorder's format: the header it writes always reads back.
    if (Size >= 3) {
        WriteWaveHeader(1 + Data[0] % 2, 8 * (1 + Data[1] % 4), File, 8000 + 100 * Data[2]);
        Check(WaveDataOffset(File) == WaveHeaderSize, "a written header does not read back");
    }

    Fuzz::WriteFile(File, Input);
    std::int64_t Offset = 0;
    try {
        Offset = WaveDataOffset(File);
    } catch (const Error&) {
        return 0;
    }
    Check(Offset >= 20 && Offset <= Input.size(), "the sound data starts outside the file");
    Check(Input.mid(Offset - 8, 4) == "data", "the sound data does not follow a data chunk head");

    FinishWaveFile(File);
    const QByteArray Finished = Fuzz::ReadFile(File);
    Check(Finished.size() <= Input.size() && Finished.size() >= Offset, "finishing changed the file's length wrongly");
    Check(Finished.left(4) == Input.left(4) && Finished.mid(8, Offset - 12) == Input.mid(8, Offset - 12),
        "finishing changed more than the size fields");
    Check(WaveDataOffset(File) == Offset, "finishing moved the sound data");
    Check(U32At(Finished, 4) == std::uint32_t(Finished.size() - 8), "the RIFF size is wrong");
    Check(U32At(Finished, Offset - 4) == std::uint32_t(Finished.size() - Offset), "the data size is wrong");
    FinishWaveFile(File);
    Check(Fuzz::ReadFile(File) == Finished, "finishing twice changed the file");
    return 0;
}
