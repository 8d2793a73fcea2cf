// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the word archive reader: TWordArchive::UnpackArchive on any bytes as a
// ".tlo" file. A refused archive may only raise Error. Whatever it does, nothing may appear
// beside the target folder, and the folder may hold only plain files (no links, folders or
// special files), no more bytes than the limits allow. An archive that unpacks must pack and
// unpack again to the same files.
#include "Error.h"
#include "FuzzSupport.h"
#include "uWordArchive.h"

#include <QMap>

#include <sys/stat.h>

using Fuzz::Check;

namespace {

// Small limits: a bomb shows as a refusal at once, and a run does not fill the memory disk.
const TArchiveLimits Limits { quint64(4) << 20, 1000 };

// Every file of Folder by name with its content, after checking that each is a plain file.
QMap<QString, QByteArray> PlainFiles(const QString& Folder)
{
    QMap<QString, QByteArray> Files;
    quint64 Total = 0;
    for (const QString& Name : Fuzz::NamesIn(Folder)) {
        struct stat St;
        Check(::lstat(QFile::encodeName(Folder + Name).constData(), &St) == 0, "an entry vanished");
        Check(S_ISREG(St.st_mode), "the folder holds something other than a plain file");
        Total += quint64(St.st_size);
        Files.insert(Name, Fuzz::ReadFile(Folder + Name));
    }
    Check(Total <= Limits.MaxTotalSize, "more bytes were unpacked than the limit allows");
    return Files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QString Root = Fuzz::ScratchFolder();
    const QString Archive = Root + QStringLiteral("list.tlo");
    const QString Folder = Root + QStringLiteral("out/");
    QDir(Folder).removeRecursively();
    Fuzz::WriteFile(Archive, Fuzz::Bytes(Data, Size));

    bool Unpacked = true;
    try {
        TWordArchive::UnpackArchive(Archive, Folder, Limits);
    } catch (const Error&) {
        Unpacked = false;
    }
    for (const QString& Name : Fuzz::NamesIn(Root))
        Check(Name == QLatin1String("list.tlo") || Name == QLatin1String("out"), "a file landed outside the folder");
    const QMap<QString, QByteArray> Files = PlainFiles(Folder);
    if (!Unpacked)
        return 0;

    // The way back: the folder as the program saves it, unpacked into a second folder.
    const QString Again = Root + QStringLiteral("again.tlo");
    const QString AgainFolder = Root + QStringLiteral("again/");
    QDir(AgainFolder).removeRecursively();
    try {
        TWordArchive::PackFolder(Folder, Again);
        TWordArchive::UnpackArchive(Again, AgainFolder, Limits);
    } catch (const Error& E) {
        std::fprintf(stderr, "%s\n", E.what());
        Check(false, "an unpacked folder cannot be packed and unpacked again");
    }
    Check(PlainFiles(AgainFolder) == Files, "packing and unpacking again changed the files");
    QFile::remove(Again);
    QDir(AgainFolder).removeRecursively();
    return 0;
}
