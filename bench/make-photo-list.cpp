// SPDX-License-Identifier: GPL-3.0-or-later
// make-photo-list: a word list of phone photos, for measurements from outside the program.
//
//   make-photo-list OUT.tlo [ENTRIES PHOTOS PHOTO_BYTES]
//
// Writes the list (by default 5,000 entries, 1,000 of them with a photo of about 3.9 MB) as
// the program saves it, and prints the first entry's background colour as #RRGGBB: the colour
// the play window shows around the first photo once the list is open. The working folder is
// made under $TUMBALO_HOME (or beside the program) and removed at the end.

#include "BenchPhotos.h"
#include "Error.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList arguments = app.arguments();
    PhotoListShape shape;
    bool valid = arguments.size() == 2 || arguments.size() == 5;
    if (arguments.size() == 5) {
        bool ok[3] = {};
        shape.entries = arguments.at(2).toInt(&ok[0]);
        shape.photos = arguments.at(3).toInt(&ok[1]);
        shape.photoSize = arguments.at(4).toLongLong(&ok[2]);
        valid = ok[0] && ok[1] && ok[2] && shape.entries > 0 && shape.photos >= 0 && shape.photos <= shape.entries
            && shape.photoSize > 0;
    }
    if (!valid) {
        std::fprintf(stderr, "usage: make-photo-list OUT.tlo [ENTRIES PHOTOS PHOTO_BYTES]\n");
        return 2;
    }
    try {
        bool created = false;
        const QString folder = createWorkDir(&created);
        if (!created)
            throw Error(QStringLiteral("Cannot make the working folder %1").arg(folder));
        WordList list(folder);
        makePhotoList(list, shape);
        list.saveToFile(QFileInfo(arguments.at(1)).absoluteFilePath());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "make-photo-list: %s\n", failure.what());
        return 1;
    }
    const quint32 color = PhotoListFirstColor;
    std::printf("#%02X%02X%02X\n", color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
    return 0;
}
