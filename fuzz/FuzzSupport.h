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

inline QByteArray bytes(const std::uint8_t* data, std::size_t size)
{
    return QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
}

// A folder of this run, removed when the run ends normally; in memory (/dev/shm) where the
// system has it, since most targets write and read a file per input. Ends with "/".
inline const QString& scratchFolder()
{
    static QTemporaryDir dir(
        (QFileInfo(QStringLiteral("/dev/shm")).isWritable() ? QStringLiteral("/dev/shm") : QDir::tempPath())
        + QStringLiteral("/tumbalo-fuzz-XXXXXX"));
    static const QString Path = dir.path() + QLatin1Char('/');
    check(dir.isValid(), "the scratch folder cannot be made");
    return Path;
}

// Replaces the file Path with Content.
inline void writeFile(const QString& path, const QByteArray& content)
{
    QFile file(path);
    check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size(),
        "the scratch file cannot be written");
}

// The names in Folder, whatever their kind, without "." and "..".
inline QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    check(file.open(QIODevice::ReadOnly), "a file cannot be read back");
    return file.readAll();
}

} // namespace Fuzz
