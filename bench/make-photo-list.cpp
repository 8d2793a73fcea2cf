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
#include "uWordData.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    const QStringList Arguments = App.arguments();
    TPhotoListShape Shape;
    bool Valid = Arguments.size() == 2 || Arguments.size() == 5;
    if (Arguments.size() == 5) {
        bool Ok[3] = {};
        Shape.Entries = Arguments.at(2).toInt(&Ok[0]);
        Shape.Photos = Arguments.at(3).toInt(&Ok[1]);
        Shape.PhotoSize = Arguments.at(4).toLongLong(&Ok[2]);
        Valid = Ok[0] && Ok[1] && Ok[2] && Shape.Entries > 0 && Shape.Photos >= 0 && Shape.Photos <= Shape.Entries
            && Shape.PhotoSize > 0;
    }
    if (!Valid) {
        std::fprintf(stderr, "usage: make-photo-list OUT.tlo [ENTRIES PHOTOS PHOTO_BYTES]\n");
        return 2;
    }
    try {
        bool Created = false;
        const QString Folder = CreateWorkDir(&Created);
        if (!Created)
            throw Error(QStringLiteral("Cannot make the working folder %1").arg(Folder));
        TWordData List(Folder);
        MakePhotoList(List, Shape);
        List.SaveToFile(QFileInfo(Arguments.at(1)).absoluteFilePath());
    } catch (const std::exception& Failure) {
        std::fprintf(stderr, "make-photo-list: %s\n", Failure.what());
        return 1;
    }
    const quint32 Color = PhotoListFirstColor;
    std::printf("#%02X%02X%02X\n", Color & 0xFF, (Color >> 8) & 0xFF, (Color >> 16) & 0xFF);
    return 0;
}
