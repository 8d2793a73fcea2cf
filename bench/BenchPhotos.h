// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Phone photos and a word list of them, for the benchmarks and measurements that store, open or
// show lists as parents keep them: 12-megapixel pictures, a few MB each.

#include <QByteArray>
#include <QString>

class WordList;

// A 12-megapixel JPEG as a phone takes it: 4000 x 3000, gradients with noise, so that it
// compresses like a photograph; Turned adds an EXIF orientation of 6 (turn 90 degrees clockwise
// to show), so it is shown 3000 x 4000. Quality is the JPEG quality (0 to 100).
QByteArray phoneJpeg(int seed, bool turned, int quality = 85);

// The shape of a list of photos.
struct PhotoListShape
{
    int entries = 5000;
    // Every (Entries / Photos)th entry has a photo, the first entry among them.
    int photos = 1000;
    // Each photo file's size in bytes, give or take 1 %: one of a few different JPEGs of
    // phoneJpeg encoded once, made this long and distinct from every other file by random bytes
    // after the picture's end, so that no packer can share work between two files.
    qint64 photoSize = 3'900'000;
};

// The colour value (0x00BBGGRR) of the list's first entry, shown first when the list opens; no
// other entry has it. The other entries get random colours.
inline constexpr quint32 PhotoListFirstColor = 0x0034AB12;

// Fills the empty collection List with the entries of Shape and writes their photos into its
// working folder. Exits the program with a message on standard error when a file cannot be
// written (the disk is full).
void makePhotoList(WordList& list, const PhotoListShape& shape = {});

// The sum of the sizes of the plain files in Folder.
qint64 folderSize(const QString& folder);
