// SPDX-License-Identifier: GPL-3.0-or-later
#include "PathUtils.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool isSeparator(QChar ch)
{
    return ch == QLatin1Char('/') || ch == QLatin1Char('\\');
}

QString withSlashes(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// "/" and "\" count alike; returns -1 when there is none.
qsizetype lastSeparator(const QString& path)
{
    for (qsizetype index = path.size() - 1; index >= 0; --index)
        if (isSeparator(path.at(index)))
            return index;
    return -1;
}

} // namespace

QString expandFileName(const QString& name)
{
    QString path = withSlashes(name);
    const bool trailing = path.endsWith(QLatin1Char('/'));
    // A relative name is taken against the current folder before the dots are resolved.
    if (!path.startsWith(QLatin1Char('/')))
        path = QDir::currentPath() + QLatin1Char('/') + path;

    // By text, as a ".." at the root stays at the root (QDir::cleanPath would keep "/..").
    QStringList parts;
    // Example: "/a/./b/../c" keeps a, drops the ".", adds b, removes b for "..", then adds c,
    // giving "/a/c". "/../x" gives "/x".
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (part == QLatin1String("."))
            continue;
        if (part == QLatin1String("..")) {
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts.append(part);
    }
    QString result = QLatin1Char('/') + parts.join(QLatin1Char('/'));
    // A name given with a trailing separator keeps it, so a folder name stays a folder name. "/"
    // already ends with one.
    if (trailing && !result.endsWith(QLatin1Char('/')))
        result += QLatin1Char('/');
    return result;
}

void checkFileName(const QString& name)
{
    if (name.trimmed().isEmpty())
        throw Error(QCoreApplication::translate("PathUtils", "Empty string is not valid file name."));
    const QString full = expandFileName(name);
    // The folder part keeps its trailing slash: "/tmp/log.txt" gives "/tmp/". Each missing folder
    // above it is then made in turn.
    const QString folder = full.left(full.lastIndexOf(QLatin1Char('/')) + 1);
    if (!forceFolder(folder))
        throw Error(
            QCoreApplication::translate("PathUtils", "The path of file \"%1\" does not exist, and fail to create it.")
                .arg(name));
}

bool forceFolder(const QString& path)
{
    if (path.trimmed().isEmpty())
        return false;
    const QString folder = expandFileName(path);
    if (QFileInfo(folder).isDir())
        return true;
    // At the root, the parent is the folder itself. This check stops the recursion there instead
    // of looping.
    const QString parent = parentFolder(folder);
    if (sameFile(parent, folder))
        return false;
    if (!forceFolder(parent))
        return false;
    QDir().mkdir(folder);
    // Another process may have made it in the meantime; what counts is that it exists.
    return QFileInfo(folder).isDir();
}

QString parentFolder(const QString& path)
{
    QString folder = path.isEmpty() ? QStringLiteral(".") : withSlashes(path);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    // Example: "/a/b" becomes "/a/b/../", which expands to "/a/". An empty path starts from ".",
    // so it gives the parent of the current folder.
    return expandFileName(folder + QStringLiteral("../"));
}

QString nameWithoutExt(const QString& path)
{
    // Only the last component is kept, and only its last extension goes: "dir\\file.tar.gz" gives
    // "file.tar".
    return removeExt(path.mid(lastSeparator(path) + 1));
}

QString removeExt(const QString& name)
{
    // The scan stops at a separator, so a dot in a folder name is never taken: "a.b/c" stays as it
    // is. ".hidden" gives the empty text.
    for (qsizetype index = name.size() - 1; index >= 0; --index) {
        const QChar ch = name.at(index);
        if (ch == QLatin1Char('.'))
            return name.left(index);
        if (isSeparator(ch))
            break;
    }
    return name;
}

bool sameFile(const QString& a, const QString& b)
{
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
    const QFileInfo infoA(expandFileName(a));
    const QFileInfo infoB(expandFileName(b));
    // For existing files the canonical paths are compared, so links and different spellings of one
    // file match.
    if (infoA.exists() && infoB.exists())
        return infoA.canonicalFilePath() == infoB.canonicalFilePath();
    // A name not made yet: the same text once expanded, a trailing separator aside.
    auto bare = [](QString path) {
        // The loop keeps at least one character, so "/" stays "/".
        while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
            path.chop(1);
        return path;
    };
    return bare(infoA.filePath()) == bare(infoB.filePath());
}
