// SPDX-License-Identifier: GPL-3.0-or-later
#include "SettingsFile.h"

#include "CommandLineArgs.h"
#include "Error.h"
#include "FileIO.h"
#include "IniLine.h"
#include "PathUtils.h"
#include "Text.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// The file's lines without their line ends; an empty list for a missing file. ok turns false
// only when the file exists but cannot be read.
QStringList readLines(const QString& fileName, bool& ok)
{
    ok = true;
    QFile file(fileName);
    if (!file.exists())
        return {};
    if (!file.open(QIODevice::ReadOnly)) {
        ok = false;
        return {};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        ok = false;
        return {};
    }
    return splitIniLines(decodeText(bytes));
}

bool isSectionLine(const QString& line)
{
    return parseIniLine(line).kind == IniLine::Kind::Section;
}

// True when line is "Key=..." for key in any letter case; value receives the trimmed rest.
bool isKeyLine(const QString& line, const QString& key, QString* value = nullptr)
{
    const IniLine parsed = parseIniLine(line);
    if (parsed.kind != IniLine::Kind::Entry || parsed.name.compare(key.trimmed(), Qt::CaseInsensitive) != 0)
        return false;
    if (value)
        *value = parsed.value.trimmed();
    return true;
}

// The index of the first line of the section named section, or -1.
qsizetype findSection(const QStringList& lines, const QString& section)
{
    for (qsizetype index = 0; index < lines.size(); ++index) {
        const IniLine line = parseIniLine(lines.at(index));
        if (line.kind == IniLine::Kind::Section && line.name.compare(section, Qt::CaseInsensitive) == 0)
            return index;
    }
    return -1;
}

// The index after the last line of the section that starts at header.
qsizetype sectionEnd(const QStringList& lines, qsizetype header)
{
    qsizetype index = header + 1;
    while (index < lines.size() && !isSectionLine(lines.at(index)))
        ++index;
    return index;
}

QString cutValue(QString value)
{
    if (value.size() > SettingsFile::MaxValueLength) {
        value.truncate(SettingsFile::MaxValueLength);
        // Do not leave half of a character that needs two UTF-16 units.
        if (value.back().isHighSurrogate())
            value.chop(1);
    }
    return value;
}

void checkKey(const QString& key)
{
    // A key alone must read as no line of its own kind (a section, a comment), or its entry
    // would not read back.
    TUMBALO_ASSERT(!key.trimmed().isEmpty() && !key.contains(QLatin1Char('=')) && !key.contains(QLatin1Char('\n'))
            && !key.contains(QLatin1Char('\r')) && parseIniLine(key).kind == IniLine::Kind::Other,
        QStringLiteral("Invalid settings key \"%1\"").arg(key));
}

} // namespace

SettingsFile::SettingsFile(const QString& fileName)
    : m_fileName(fileName.isEmpty() ? defaultFileName() : fileName)
{ }

QString SettingsFile::defaultFileName()
{
    const QString named = commandLineArgs().paramValue(QStringLiteral("IniFileName"));
    if (!named.isEmpty())
        return named;
    return removeExt(commandLineArgs().exeFileName()) + QStringLiteral(".ini");
}

QString SettingsFile::sectionName() const
{
    return nameWithoutExt(m_fileName);
}

QString SettingsFile::readString(const QString& key) const
{
    checkKey(key);
    bool ok = true;
    const QStringList lines = readLines(m_fileName, ok);
    const qsizetype header = findSection(lines, sectionName());
    if (header < 0)
        return QString();
    const qsizetype end = sectionEnd(lines, header);
    QString value;
    for (qsizetype index = header + 1; index < end; ++index)
        if (isKeyLine(lines.at(index), key, &value))
            return cutValue(value);
    return QString();
}

int SettingsFile::readInteger(const QString& key, int fallback) const
{
    bool ok = false;
    const int value = readString(key).toInt(&ok);
    return ok ? value : fallback;
}

void SettingsFile::writeString(const QString& key, const QString& value) const
{
    checkKey(key);
    const QString& fileName = m_fileName;
    const QString section = sectionName();
    const auto fail = [&fileName]() {
        throw Error(QCoreApplication::translate("SettingsFile", "Unable to write to %1").arg(fileName));
    };

    bool ok = true;
    QStringList lines = readLines(fileName, ok);
    if (!ok)
        fail();

    QString oneLine = value;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" "));
    oneLine.replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString newLine = key.trimmed() + QLatin1Char('=') + oneLine;

    const qsizetype header = findSection(lines, section);
    if (header < 0) {
        lines.append(QLatin1Char('[') + section + QLatin1Char(']'));
        lines.append(newLine);
    } else {
        const qsizetype end = sectionEnd(lines, header);
        qsizetype found = -1;
        for (qsizetype index = header + 1; index < end && found < 0; ++index)
            if (isKeyLine(lines.at(index), key))
                found = index;
        if (found >= 0) {
            lines[found] = newLine;
        } else {
            // After the section's last non-blank line, so blank lines keep separating sections.
            qsizetype insert = end;
            while (insert > header + 1 && lines.at(insert - 1).trimmed().isEmpty())
                --insert;
            lines.insert(insert, newLine);
        }
    }

    QByteArray bytes;
    for (const QString& line : lines)
        bytes += line.toUtf8() + "\r\n";

    if (!tryWriteWholeFile(fileName, bytes))
        fail();
}
