// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the clip trailer: any bytes as an entry's clip file ("Audio<RowID>.ADO"
// from an archive), handed to TMediaStore::ExtractClip, which writes the sound without its
// trailer to the program's folder as "temp" plus the trailer's extension. Whatever the
// trailer says, the sound may only land directly in the program's folder, as a plain file
// holding the clip without its last ten bytes, and nothing else may appear there.
#include "Error.h"
#include "FuzzSupport.h"
#include "ProgramFolder.h"
#include "uMediaStore.h"

#include <sys/stat.h>

using Fuzz::Check;

namespace {

// The clip trailer's length: "EXT=" and the extension, padded.
constexpr qsizetype TrailerSize = 10;

QString Home()
{
    return Fuzz::ScratchFolder() + QStringLiteral("home/");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QDir().mkpath(Home());
    qputenv("TUMBALO_HOME", QFile::encodeName(Home()));
    Check(ProgramFolder() == Home(), "the program's folder is not the scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Clip = Fuzz::Bytes(Data, Size);
    const QString ClipFile = Fuzz::ScratchFolder() + QStringLiteral("Audio1.ADO");
    Fuzz::WriteFile(ClipFile, Clip);

    QString Sound;
    try {
        Sound = TMediaStore::ExtractClip(ClipFile);
    } catch (const Error&) {
        // a sound file that cannot be written is a message for the adult, no fault
    }
    const QStringList Made = Fuzz::NamesIn(Home());
    for (const QString& Name : Fuzz::NamesIn(Fuzz::ScratchFolder()))
        Check(Name == QLatin1String("home") || Name == QLatin1String("Audio1.ADO"),
            "a file landed outside the program's folder");
    if (Sound.isEmpty()) {
        Check(Made.isEmpty(), "a file was made for a clip without trailer");
        return 0;
    }
    Check(Size >= TrailerSize && Clip.right(TrailerSize).startsWith("EXT="), "a clip without trailer was extracted");
    Check(QFileInfo(Sound).absolutePath() + QLatin1Char('/') == Home(), "the sound left the program's folder");
    Check(Made == QStringList { QFileInfo(Sound).fileName() }
            && QFileInfo(Sound).fileName().startsWith(QLatin1String("temp")),
        "the sound file has another name");
    struct stat St;
    Check(::lstat(QFile::encodeName(Sound).constData(), &St) == 0 && S_ISREG(St.st_mode), "the sound is no plain file");
    Check(Fuzz::ReadFile(Sound) == Clip.left(Clip.size() - TrailerSize), "the sound is not the clip without trailer");
    QFile::remove(Sound);
    return 0;
}
