// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the clip trailer: any bytes as an entry's clip file ("Audio<RowID>.ADO"
// from an archive), handed to MediaStore::extractClip, which writes the sound without its
// trailer to the program's folder as "temp" plus the trailer's extension. Whatever the
// trailer says, the sound may only land directly in the program's folder, as a plain file
// holding the clip without its last ten bytes, and nothing else may appear there.
#include "Error.h"
#include "FuzzSupport.h"
#include "MediaStore.h"
#include "ProgramFolder.h"

#include <sys/stat.h>

using Fuzz::check;

namespace {

// The clip trailer's length: "EXT=" and the extension, padded.
constexpr qsizetype TrailerSize = 10;

QString home()
{
    return Fuzz::scratchFolder() + QStringLiteral("home/");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    QDir().mkpath(home());
    qputenv("TUMBALO_HOME", QFile::encodeName(home()));
    check(programFolder() == home(), "the program's folder is not the scratch folder");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray clip = Fuzz::bytes(data, size);
    const QString clipFile = Fuzz::scratchFolder() + QStringLiteral("Audio1.ADO");
    Fuzz::writeFile(clipFile, clip);

    QString sound;
    try {
        sound = MediaStore::extractClip(clipFile);
    } catch (const Error&) {
        // a sound file that cannot be written is a message for the adult, no fault
    }
    const QStringList made = Fuzz::namesIn(home());
    for (const QString& name : Fuzz::namesIn(Fuzz::scratchFolder()))
        check(name == QLatin1String("home") || name == QLatin1String("Audio1.ADO"),
            "a file landed outside the program's folder");
    if (sound.isEmpty()) {
        check(made.isEmpty(), "a file was made for a clip without trailer");
        return 0;
    }
    check(size >= TrailerSize && clip.right(TrailerSize).startsWith("EXT="), "a clip without trailer was extracted");
    check(QFileInfo(sound).absolutePath() + QLatin1Char('/') == home(), "the sound left the program's folder");
    check(made == QStringList { QFileInfo(sound).fileName() }
            && QFileInfo(sound).fileName().startsWith(QLatin1String("temp")),
        "the sound file has another name");
    struct stat st;
    check(::lstat(QFile::encodeName(sound).constData(), &st) == 0 && S_ISREG(st.st_mode), "the sound is no plain file");
    check(Fuzz::readFile(sound) == clip.left(clip.size() - TrailerSize), "the sound is not the clip without trailer");
    QFile::remove(sound);
    return 0;
}
