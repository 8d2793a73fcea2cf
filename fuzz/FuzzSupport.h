// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What the fuzz targets over Qt code share: the input as bytes, and a scratch folder for the
// targets whose door is a file.

#include "FuzzCheck.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <cstdint>

namespace Fuzz {

inline QByteArray Bytes(const std::uint8_t* Data, std::size_t Size)
{
    return QByteArray(reinterpret_cast<const char*>(Data), static_cast<qsizetype>(Size));
}

// A folder of this run, removed when the run ends normally; in memory (/dev/shm) where the
// system has it, since most targets write and read a file per input. Ends with "/".
inline const QString& ScratchFolder()
{
    static QTemporaryDir Dir(
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath())
        + QStringLiteral("/tumbalo-fuzz-XXXXXX"));
    static const QString Path = Dir.path() + QLatin1Char('/');
    Check(Dir.isValid(), "the scratch folder cannot be made");
    return Path;
}

// Replaces the file Path with Content.
inline void WriteFile(const QString& Path, const QByteArray& Content)
{
    QFile File(Path);
    Check(File.open(QIODevice::WriteOnly | QIODevice::Truncate) && File.write(Content) == Content.size(),
        "the scratch file cannot be written");
}

// The names in Folder, whatever their kind, without "." and "..".
inline QStringList NamesIn(const QString& Folder)
{
    return QDir(Folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

inline QByteArray ReadFile(const QString& Path)
{
    QFile File(Path);
    Check(File.open(QIODevice::ReadOnly), "a file cannot be read back");
    return File.readAll();
}

} // namespace Fuzz
