// SPDX-License-Identifier: GPL-3.0-or-later
#include "uPathUtils.h"

#include "Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

namespace {

bool IsSeparator(QChar Char)
{
    return Char == QLatin1Char('/') || Char == QLatin1Char('\\');
}

QString WithSlashes(QString Path)
{
    Path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return Path;
}

// "/" and "\" count alike; returns -1 when there is none.
qsizetype LastSeparator(const QString& Path)
{
    // Scans from the end, so the result is the separator closest to the name.
    for (qsizetype Index = Path.size() - 1; Index >= 0; --Index)
        if (IsSeparator(Path.at(Index)))
            return Index;
    return -1;
}

} // namespace

// Gives an absolute path with "/" only, relative names resolved against the current folder. With
// the current folder "/home/u", "a\.\b\..\c\" becomes "/home/u/a/c/".
QString ExpandFileName(const QString& Name)
{
    QString Path = WithSlashes(Name);
    const bool Trailing = Path.endsWith(QLatin1Char('/'));
    if (!Path.startsWith(QLatin1Char('/')))
        Path = QDir::currentPath() + QLatin1Char('/') + Path;

    // By text, as a ".." at the root stays at the root (QDir::cleanPath would keep "/..").
    QStringList Parts;
    // Empty parts are skipped, so "//" and a leading "/" collapse away.
    for (const QString& Part : Path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        if (Part == QLatin1String("."))
            continue;
        // "/../x" becomes "/x": a ".." with nothing left to remove is dropped.
        if (Part == QLatin1String("..")) {
            if (!Parts.isEmpty())
                Parts.removeLast();
            continue;
        }
        Parts.append(Part);
    }
    // With every part removed the result is "/".
    QString Result = QLatin1Char('/') + Parts.join(QLatin1Char('/'));
    if (Trailing && !Result.endsWith(QLatin1Char('/')))
        Result += QLatin1Char('/');
    return Result;
}

void CheckFileName(const QString& Name)
{
    if (Name.trimmed().isEmpty())
        throw Error(QCoreApplication::translate("PathUtils", "Empty string is not valid file name."));
    const QString Full = ExpandFileName(Name);
    // The folder is the expanded name up to and including its last "/": "logs/run.txt" gives
    // "<current folder>/logs/", which is created when missing.
    const QString Folder = Full.left(Full.lastIndexOf(QLatin1Char('/')) + 1);
    if (!ForceFolder(Folder))
        throw Error(
            QCoreApplication::translate("PathUtils", "The path of file \"%1\" does not exist, and fail to create it.")
                .arg(Name));
}

// Creates the missing folders top-down by recursing on the parent first. Returns true when the
// folder exists at the end, false for a blank path or when a parent cannot be made.
bool ForceFolder(const QString& Path)
{
    if (Path.trimmed().isEmpty())
        return false;
    const QString Folder = ExpandFileName(Path);
    if (QFileInfo(Folder).isDir())
        return true;
    const QString Parent = ParentFolder(Folder);
    // The root's parent is the root again, so the recursion stops here; reaching it means even "/"
    // is no folder.
    if (SameFile(Parent, Folder))
        return false;
    if (!ForceFolder(Parent))
        return false;
    QDir().mkdir(Folder);
    // Another process may have made it in the meantime; what counts is that it exists.
    return QFileInfo(Folder).isDir();
}

// Appends "../" and expands: "/a/b" and "/a/b/" both give "/a/"; an empty path gives the parent of
// the current folder.
QString ParentFolder(const QString& Path)
{
    QString Folder = Path.isEmpty() ? QStringLiteral(".") : WithSlashes(Path);
    if (!Folder.endsWith(QLatin1Char('/')))
        Folder += QLatin1Char('/');
    return ExpandFileName(Folder + QStringLiteral("../"));
}

QString NameWithoutExt(const QString& Path)
{
    // "/x/y.tar.gz" gives "y.tar"; with no separator the whole path is the name.
    return RemoveExt(Path.mid(LastSeparator(Path) + 1));
}

// Cuts only the last dot found before any separator: "dir.d/file" stays whole, and ".bashrc" gives
// the empty text.
QString RemoveExt(const QString& Name)
{
    for (qsizetype Index = Name.size() - 1; Index >= 0; --Index) {
        const QChar Char = Name.at(Index);
        if (Char == QLatin1Char('.'))
            return Name.left(Index);
        if (IsSeparator(Char))
            break;
    }
    return Name;
}

// Names that both exist are compared by canonical path, so links and different spellings of one
// file match. Otherwise the expanded texts are compared. A blank name is never the same as
// anything.
bool SameFile(const QString& A, const QString& B)
{
    if (A.trimmed().isEmpty() || B.trimmed().isEmpty())
        return false;
    const QFileInfo InfoA(ExpandFileName(A));
    const QFileInfo InfoB(ExpandFileName(B));
    if (InfoA.exists() && InfoB.exists())
        return InfoA.canonicalFilePath() == InfoB.canonicalFilePath();
    // A name not made yet: the same text once expanded, a trailing separator aside.
    auto Bare = [](QString Path) {
        // Keeps a lone "/" so the root still compares as the root.
        while (Path.size() > 1 && Path.endsWith(QLatin1Char('/')))
            Path.chop(1);
        return Path;
    };
    return Bare(InfoA.filePath()) == Bare(InfoB.filePath());
}
