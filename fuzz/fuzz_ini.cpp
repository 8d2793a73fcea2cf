// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for the settings store: any bytes as the list's "Tumbalo.ini", which
// travels inside every archive. TIniFileForEXE must read the program's keys from it without
// failing, values trimmed and no longer than MaxValueLength; a value written must read back
// as written (line breaks as blanks), leave every other key's value as it was, keep the lines
// of other sections, and writing it a second time must change nothing.
#include "FuzzSupport.h"
#include "uINIFileForEXE.h"
#include "uIniLine.h"
#include "uText.h"

#include <QMap>

using Fuzz::Check;

namespace {

// The keys the program reads, and one it does not know.
const QStringList Keys { QStringLiteral("FirstWord"), QStringLiteral("VoiceName"), QStringLiteral("IsFullShow"),
    QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("AdultKeysNeedCtrl"),
    QStringLiteral("AutoRunInterval"), QStringLiteral("MainFormWidth"), QStringLiteral("MainFormHeight"),
    QStringLiteral("Other Key") };

QMap<QString, QString> ReadAll()
{
    QMap<QString, QString> Values;
    for (const QString& Key : Keys) {
        const QString Value = TIniFileForEXE::ReadString(Key);
        Check(Value.size() <= TIniFileForEXE::MaxValueLength, "a value longer than the store gives");
        Check(Value == Value.trimmed(), "a value with blanks around it");
        Check(Value.isEmpty() || !Value.back().isHighSurrogate(), "a value cut inside a character");
        Values.insert(Key, Value);
    }
    return Values;
}

// The lines outside the store's own section, in their order.
QStringList OtherSectionLines(const QByteArray& File)
{
    QStringList Lines;
    bool Own = false;
    for (const QString& Line : SplitIniLines(DecodeText(File))) {
        const TIniLine Parsed = ParseIniLine(Line);
        if (Parsed.Kind == TIniLine::TKind::Section)
            Own = Parsed.Name.compare(TIniFileForEXE::GetSectionName(), Qt::CaseInsensitive) == 0;
        if (!Own)
            Lines.append(Line);
    }
    return Lines;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    GlobalIniFileName = Fuzz::ScratchFolder() + QStringLiteral("Tumbalo.ini");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    // The last byte picks the key to write, the bytes before it up to 40 make its value.
    if (Size == 0)
        return 0;
    const QByteArray Input = Fuzz::Bytes(Data, Size - 1);
    const QString& Key = Keys.at(Data[Size - 1] % Keys.size());
    const QString Value = DecodeText(Input.left(40));
    Fuzz::WriteFile(GlobalIniFileName, Input);

    QMap<QString, QString> Values = ReadAll();
    const QStringList Others = OtherSectionLines(Input);
    TIniFileForEXE::WriteString(Key, Value);
    QString OneLine = Value;
    OneLine.replace(QLatin1String("\r\n"), QLatin1String(" ")).replace(QLatin1Char('\r'), QLatin1Char(' '));
    OneLine.replace(QLatin1Char('\n'), QLatin1Char(' '));
    Values[Key] = OneLine.trimmed().left(TIniFileForEXE::MaxValueLength);
    Check(ReadAll() == Values, "writing one key changed what the store reads");

    const QByteArray Written = Fuzz::ReadFile(GlobalIniFileName);
    Check(OtherSectionLines(Written) == Others, "writing a key changed the lines of other sections");
    TIniFileForEXE::WriteString(Key, Value);
    Check(Fuzz::ReadFile(GlobalIniFileName) == Written, "writing the same value again changed the file");
    return 0;
}
