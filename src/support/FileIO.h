// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

// Whole-file reading and writing for the program's own files (list files, clips, text
// imports and exports). Failures raise Error naming the file and the system's reason.

// The file's bytes, unchanged. Only a regular file is read: a pipe, a device or a folder under
// the name is refused at once, without waiting for or taking any data from it. A file larger
// than maxSize bytes (when maxSize >= 0) is refused before it is read, so a wrong choice of
// file cannot fill the memory.
QByteArray readWholeFile(const QString& fileName, qint64 maxSize = -1);

// Creates or replaces fileName with head followed by tail. The old file stays whole until the
// new one is complete (written beside it, then renamed), so a failed write never leaves a
// broken file. Every file the program writes at once goes through here.
void writeWholeFile(const QString& fileName, const QByteArray& head, const QByteArray& tail = {});

// The same write for callers whose failure message is their own: false on failure, with the
// system's reason in reason when it is given.
bool tryWriteWholeFile(
    const QString& fileName, const QByteArray& head, const QByteArray& tail = {}, QString* reason = nullptr);
