// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileAssociation.h"

#include "Error.h"
#include "FileIO.h"
#include "PathUtils.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

namespace {

// The refresh tools get this long before they are given up on.
constexpr int ToolTimeoutMs = 30000;

// Both ".abc" and "abc" give "*.abc", the exact glob form the MIME files are searched for.
QString globPattern(const QString& extension)
{
    return extension.startsWith(QLatin1Char('.')) ? QLatin1Char('*') + extension : QStringLiteral("*.") + extension;
}

// "tlo_auto_file" becomes "tlo-auto-file": MIME subtypes and file names stay plain.
QString slug(const QString& fileType)
{
    // Lowercases first, then turns every other character, spaces and underscores included, into
    // one hyphen each: "Word list" becomes "word-list", with no collapsing of runs.
    QString result;
    for (const QChar ch : fileType.toLower()) {
        const bool plain = (ch >= QLatin1Char('a') && ch <= QLatin1Char('z'))
            || (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) || ch == QLatin1Char('.') || ch == QLatin1Char('+')
            || ch == QLatin1Char('-');
        result += plain ? ch : QLatin1Char('-');
    }
    return result;
}

// The glob texts are compared as whole strings, not matched as wildcards: only an entry registered
// with exactly "*.abc" counts.
bool globMatches(const QString& glob, const QString& pattern, bool caseSensitive)
{
    return glob.compare(pattern, caseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

// Looks through a compiled glob list: "globs2" lines are weight:type:glob[:flags], "globs"
// lines type:glob.
bool globFileMaps(const QString& fileName, const QString& pattern, bool withWeights)
{
    // A missing or unreadable glob file counts as no match, so data folders without a mime cache
    // are passed over silently.
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Example: the globs2 line "50:application/x-foo:*.abc:cs" splits into four fields, the
        // glob at index 2 and the flags at index 3; a globs line "application/x-foo:*.abc" has its
        // glob at index 1.
        const QStringList fields = line.split(QLatin1Char(':'));
        const qsizetype globField = withWeights ? 2 : 1;
        // Lines too short to hold a glob field are skipped rather than read out of range.
        if (fields.size() <= globField)
            continue;
        // Only globs2 flags can ask for a case-sensitive match; the older globs format is always
        // compared ignoring case.
        const bool caseSensitive
            = withWeights && fields.size() > 3 && fields.at(3).split(QLatin1Char(',')).contains(QStringLiteral("cs"));
        if (globMatches(fields.at(globField), pattern, caseSensitive))
            return true;
    }
    return false;
}

// Looks through MIME packages not compiled yet (ours, when update-mime-database is missing).
bool packagesMap(const QString& folder, const QString& pattern)
{
    // Only the pattern and case-sensitive attributes of glob elements are read; every other
    // element is passed over, and a file that cannot be opened is skipped.
    const QDir packages(folder);
    for (const QString& name : packages.entryList({ QStringLiteral("*.xml") }, QDir::Files)) {
        QFile file(packages.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QXmlStreamReader xml(&file);
        while (!xml.atEnd()) {
            if (xml.readNext() != QXmlStreamReader::StartElement || xml.name() != QLatin1String("glob"))
                continue;
            const auto attributes = xml.attributes();
            const bool caseSensitive = attributes.value(QLatin1String("case-sensitive")) == QLatin1String("true");
            if (globMatches(attributes.value(QLatin1String("pattern")).toString(), pattern, caseSensitive))
                return true;
        }
    }
    return false;
}

// Escapes for a string value of a desktop entry.
QString escapeDesktopString(const QString& text)
{
    // Each character is handled once, so a backslash is never escaped twice; the escapes keep the
    // value on one line of the entry.
    QString result;
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\'))
            result += QLatin1String("\\\\");
        else if (ch == QLatin1Char('\n'))
            result += QLatin1String("\\n");
        else if (ch == QLatin1Char('\t'))
            result += QLatin1String("\\t");
        else if (ch == QLatin1Char('\r'))
            result += QLatin1String("\\r");
        else
            result += ch;
    }
    return result;
}

// Writes bytes to fileName through a temporary file, creating its folder. Fails with
// "Fail to open <fileName>".
void writeWhole(const QString& fileName, const QByteArray& bytes)
{
    // forceFolder makes the missing folders first; either step failing gives the same user-facing
    // message.
    if (!forceFolder(QFileInfo(fileName).absolutePath()) || !tryWriteWholeFile(fileName, bytes))
        throw Error(QCoreApplication::translate("FileAssociation", "Fail to open ") + fileName);
}

QByteArray mimePackage(const QString& mimeType, const QString& fileType, const QString& pattern)
{
    // The package declares one MIME type, with the file type as its human-readable comment and a
    // single glob, in the shared MIME info namespace.
    QByteArray bytes;
    QXmlStreamWriter xml(&bytes);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    xml.writeStartElement(QStringLiteral("mime-info"));
    xml.writeStartElement(QStringLiteral("mime-type"));
    xml.writeAttribute(QStringLiteral("type"), mimeType);
    xml.writeTextElement(QStringLiteral("comment"), fileType);
    xml.writeEmptyElement(QStringLiteral("glob"));
    xml.writeAttribute(QStringLiteral("pattern"), pattern);
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    return bytes;
}

// An icon file beside the program when there is one, else the program's name as an icon-theme
// name.
QString iconFor(const QString& programPath)
{
    // The ".svg" file is tried before ".png", so with both beside "/home/u/bin/prog" the icon is
    // "/home/u/bin/prog.svg".
    for (const char* suffix : { ".svg", ".png" }) {
        const QString candidate = removeExt(programPath) + QLatin1String(suffix);
        if (QFileInfo(candidate).isFile())
            return QFileInfo(candidate).absoluteFilePath();
    }
    // No icon file found: the program's file name without extension is written as a theme icon
    // name.
    return nameWithoutExt(programPath);
}

QByteArray desktopEntry(const QString& programPath, const QString& mimeType)
{
    // NoDisplay keeps the entry out of menus while it still handles the MIME type; Exec arrives
    // already escaped from execLine, so only Name and Icon are escaped here, and the MIME type
    // from mimeTypeName holds only plain characters.
    const QString text
        = QStringLiteral("[Desktop Entry]\n"
                         "Type=Application\n"
                         "Name=%1\n"
                         "Exec=%2\n"
                         "Icon=%3\n"
                         "MimeType=%4;\n"
                         "Terminal=false\n"
                         "NoDisplay=true\n")
              .arg(escapeDesktopString(nameWithoutExt(programPath)), FileAssociation::execLine(programPath),
                  escapeDesktopString(iconFor(programPath)), mimeType);
    return text.toUtf8();
}

void runToolIfPresent(const QString& tool, const QString& folder)
{
    // A tool not found on the search path is simply skipped.
    const QString path = QStandardPaths::findExecutable(tool);
    if (path.isEmpty())
        return;
    QProcess process;
    process.start(path, { folder });
    // If the tool fails to start nothing is waited for; if it runs past the timeout it is killed
    // and then reaped. Its exit code is not looked at.
    if (process.waitForStarted() && !process.waitForFinished(ToolTimeoutMs)) {
        process.kill();
        process.waitForFinished();
    }
}

// Empty pieces from "::" and relative folders are dropped.
QStringList absoluteFolders(const QString& list)
{
    QStringList result;
    for (const QString& folder : list.split(QLatin1Char(':'), Qt::SkipEmptyParts))
        if (QDir::isAbsolutePath(folder))
            result.append(folder);
    return result;
}

} // namespace

QString FileAssociation::userDataFolder()
{
    // XDG_DATA_HOME counts only when absolute; cleanPath removes a trailing slash, so appending
    // "/mime" gives no doubled separator.
    const QString home = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(home))
        return QDir::cleanPath(home);
    return QDir::homePath() + QStringLiteral("/.local/share");
}

QStringList FileAssociation::systemDataFolders()
{
    // The standard defaults apply only when no absolute folder is left from the variable.
    const QStringList folders = absoluteFolders(qEnvironmentVariable("XDG_DATA_DIRS"));
    if (!folders.isEmpty())
        return folders;
    return { QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share") };
}

QString FileAssociation::mimeTypeName(const QString& fileType)
{
    // Example: "Word list" gives "application/x-word-list".
    return QStringLiteral("application/x-") + slug(fileType);
}

// Example: "/a b/$x" becomes "/a b/\$x" inside the quotes, and the string escape then doubles that
// backslash, giving "/a b/\\$x" followed by " %f", the field code for the opened file.
QString FileAssociation::execLine(const QString& programPath)
{
    // Inside the quotes ", `, $ and \ take a backslash; % is doubled so it is no field code.
    QString quoted;
    for (const QChar ch : programPath) {
        if (ch == QLatin1Char('"') || ch == QLatin1Char('`') || ch == QLatin1Char('$') || ch == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        if (ch == QLatin1Char('%'))
            quoted += QLatin1Char('%');
        quoted += ch;
    }
    // Readers undo the string escapes before the quoting, so those go on last.
    return escapeDesktopString(QLatin1Char('"') + quoted + QLatin1Char('"')) + QStringLiteral(" %f");
}

bool FileAssociation::isExtensionMapped(const QString& extension)
{
    // The user folder comes first, then each system folder, each checked in both globs2 and globs;
    // any match counts as mapped.
    const QString pattern = globPattern(extension);
    const QString user = userDataFolder();
    QStringList folders { user };
    folders += systemDataFolders();
    for (const QString& folder : folders) {
        const QString mime = folder + QStringLiteral("/mime/");
        if (globFileMaps(mime + QStringLiteral("globs2"), pattern, true)
            || globFileMaps(mime + QStringLiteral("globs"), pattern, false))
            return true;
    }
    // System packages are compiled by the package manager; the user's may not be.
    return packagesMap(user + QStringLiteral("/mime/packages"), pattern);
}

void FileAssociation::registerExtension(const QString& extension, const QString& programPath, const QString& fileType)
{
    // Empty inputs are a programming error, so they throw AssertionError rather than a user-facing
    // Error.
    TUMBALO_ASSERT(!extension.trimmed().isEmpty() && !fileType.trimmed().isEmpty(),
        QStringLiteral("RegisterExtension needs an extension and a file type"));
    // An installed program brings its own desktop entry and MIME package, which the package
    // manager keeps registered: copies in the user's folder would only outlive it.
    if (!installedDataFolder(programPath).isEmpty() || isExtensionMapped(extension))
        return;

    const QString user = userDataFolder();
    const QString mimeType = mimeTypeName(fileType);
    const QString name = slug(fileType);
    // An absolute path keeps the desktop entry working whatever folder a file is opened from.
    const QString program = QFileInfo(programPath).absoluteFilePath();

    // The package and the desktop entry are both named by the slug of the file type.
    writeWhole(user + QStringLiteral("/mime/packages/") + name + QStringLiteral(".xml"),
        mimePackage(mimeType, fileType, globPattern(extension)));
    writeWhole(
        user + QStringLiteral("/applications/") + name + QStringLiteral(".desktop"), desktopEntry(program, mimeType));

    // The caches are refreshed only after both files exist; without update-mime-database the
    // package stays uncompiled, which packagesMap still finds on the next isExtensionMapped call,
    // so registering again writes nothing.
    runToolIfPresent(QStringLiteral("update-mime-database"), user + QStringLiteral("/mime"));
    runToolIfPresent(QStringLiteral("update-desktop-database"), user + QStringLiteral("/applications"));
}
