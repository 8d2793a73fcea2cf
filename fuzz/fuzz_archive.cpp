// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the word archive reader: WordArchive::unpackArchive on any bytes as a
// ".tlo" file. A refused archive may only raise Error. Whatever it does, nothing may appear
// beside the target folder, and the folder may hold only plain files (no links, folders or
// special files), no more bytes than the limits allow. An archive that unpacks must pack and
// unpack again to the same files.
#include "Error.h"
#include "FuzzSupport.h"
#include "WordArchive.h"

#include <QMap>

#include <sys/stat.h>

using Fuzz::check;

namespace {

// Small limits: a bomb shows as a refusal at once, and a run does not fill the memory disk.
const ArchiveLimits Limits { quint64(4) << 20, 1000 };

// Every file of Folder by name with its content, after checking that each is a plain file.
QMap<QString, QByteArray> plainFiles(const QString& folder)
{
    QMap<QString, QByteArray> files;
    quint64 total = 0;
    for (const QString& name : Fuzz::namesIn(folder)) {
        struct stat st;
        check(::lstat(QFile::encodeName(folder + name).constData(), &st) == 0, "an entry vanished");
        check(S_ISREG(st.st_mode), "the folder holds something other than a plain file");
        total += quint64(st.st_size);
        files.insert(name, Fuzz::readFile(folder + name));
    }
    check(total <= Limits.maxTotalSize, "more bytes were unpacked than the limit allows");
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString root = Fuzz::scratchFolder();
    const QString archive = root + QStringLiteral("list.tlo");
    const QString folder = root + QStringLiteral("out/");
    QDir(folder).removeRecursively();
    Fuzz::writeFile(archive, Fuzz::bytes(data, size));

    bool unpacked = true;
    try {
        WordArchive::unpackArchive(archive, folder, Limits);
    } catch (const Error&) {
        unpacked = false;
    }
    for (const QString& name : Fuzz::namesIn(root))
        check(name == QLatin1String("list.tlo") || name == QLatin1String("out"), "a file landed outside the folder");
    const QMap<QString, QByteArray> files = plainFiles(folder);
    if (!unpacked)
        return 0;

    // The way back: the folder as the program saves it, unpacked into a second folder.
    const QString again = root + QStringLiteral("again.tlo");
    const QString againFolder = root + QStringLiteral("again/");
    QDir(againFolder).removeRecursively();
    try {
        WordArchive::packFolder(folder, again);
        WordArchive::unpackArchive(again, againFolder, Limits);
    } catch (const Error& e) {
        std::fprintf(stderr, "%s\n", e.what());
        check(false, "an unpacked folder cannot be packed and unpacked again");
    }
    check(plainFiles(againFolder) == files, "packing and unpacking again changed the files");
    QFile::remove(again);
    QDir(againFolder).removeRecursively();
    return 0;
}
