// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings store: any bytes as the list's "Tumbalo.ini", which
// travels inside every archive. SettingsFile must read the program's keys from it without
// failing, values trimmed and no longer than MaxValueLength; a value written must read back
// as written (line breaks as blanks), leave every other key's value as it was, keep the lines
// of other sections, and writing it a second time must change nothing.
#include "FuzzSupport.h"
#include "IniLine.h"
#include "SettingsFile.h"
#include "Text.h"

#include <QMap>

using Fuzz::check;

namespace {

// The keys the program reads, and one it does not know.
const QStringList Keys { QStringLiteral("FirstWord"), QStringLiteral("VoiceName"), QStringLiteral("IsFullShow"),
    QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("AdultKeysNeedCtrl"),
    QStringLiteral("AutoRunInterval"), QStringLiteral("MainFormWidth"), QStringLiteral("MainFormHeight"),
    QStringLiteral("Other Key") };

// The store on the scratch folder's "Tumbalo.ini".
const SettingsFile& store()
{
    static const SettingsFile file(Fuzz::scratchFolder() + QStringLiteral("Tumbalo.ini"));
    return file;
}

QMap<QString, QString> readAll()
{
    QMap<QString, QString> values;
    for (const QString& key : Keys) {
        const QString value = store().readString(key);
        check(value.size() <= SettingsFile::MaxValueLength, "a value longer than the store gives");
        check(value == value.trimmed(), "a value with blanks around it");
        check(value.isEmpty() || !value.back().isHighSurrogate(), "a value cut inside a character");
        values.insert(key, value);
    }
    return values;
}

// The lines outside the store's own section, in their order.
QStringList otherSectionLines(const QByteArray& file)
{
    QStringList lines;
    bool own = false;
    for (const QString& line : splitIniLines(decodeText(file))) {
        const IniLine parsed = parseIniLine(line);
        if (parsed.kind == IniLine::Kind::Section)
            own = parsed.name.compare(store().sectionName(), Qt::CaseInsensitive) == 0;
        if (!own)
            lines.append(line);
    }
    return lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    store();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last byte picks the key to write, the bytes before it up to 40 make its value.
    if (size == 0)
        return 0;
    const QByteArray input = Fuzz::bytes(data, size - 1);
    const QString& key = Keys.at(data[size - 1] % Keys.size());
    const QString value = decodeText(input.left(40));
    Fuzz::writeFile(store().fileName(), input);

    QMap<QString, QString> values = readAll();
    const QStringList others = otherSectionLines(input);
    store().writeString(key, value);
    QString oneLine = value;
    oneLine.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    oneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    values[key] = oneLine.trimmed().left(SettingsFile::MaxValueLength);
    check(readAll() == values, "writing one key changed what the store reads");

    const QByteArray written = Fuzz::readFile(store().fileName());
    check(otherSectionLines(written) == others, "writing a key changed the lines of other sections");
    store().writeString(key, value);
    check(Fuzz::readFile(store().fileName()) == written, "writing the same value again changed the file");
    return 0;
}
