// SPDX-License-Identifier: GPL-3.0-or-later
#include "uGridSettings.h"

#include "uFileIO.h"
#include "uIniLine.h"
#include "uText.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

const QString WordField = QStringLiteral("Word");
const QString LikeOperator = QStringLiteral("like");

// One [section] of a state file: its name and its keys (lower case) with their values.
struct TSection
{
    QString Name;
    QHash<QString, QString> Values;

    // Keys are stored lower-cased, so "SortField" and "sortfield" find the same value; a missing
    // key gives an empty string, which Has tells apart from an empty value.
    QString Value(const QString& Key) const { return Values.value(Key.toLower()); }
    bool Has(const QString& Key) const { return Values.contains(Key.toLower()); }
};

// Each line of the UTF-8 text opens a section or adds an unescaped entry to the latest one.
// Sections of the same name stay separate, in file order, and the callers decide which of them
// count.
QList<TSection> ParseSections(const QByteArray& Text)
{
    QList<TSection> Sections;
    for (const QString& Raw : SplitIniLines(QString::fromUtf8(Text))) {
        const TIniLine Line = ParseIniLine(Raw);
        if (Line.Kind == TIniLine::TKind::Section) {
            Sections.append({ Line.Name, {} });
        } else if (Line.Kind == TIniLine::TKind::Entry && !Sections.isEmpty()) {
            // An entry outside any section is not ours; the first of a key counts.
            const QString Key = Line.Name.toLower();
            if (!Sections.last().Values.contains(Key))
                Sections.last().Values.insert(Key, TGridSettings::UnescapeValue(Line.Value));
        }
    }
    return Sections;
}

// The number after Prefix in a section name ("Column12" gives 12), or -1.
int SectionNumber(const QString& Name, const QString& Prefix)
{
    // The prefix is matched in any case, so "column3" gives 3. "Column" with no digits gives -1
    // because toInt fails on the empty rest, and "Column-2" gives -1 because of the sign check.
    if (!Name.startsWith(Prefix, Qt::CaseInsensitive))
        return -1;
    bool Ok = false;
    const int Number = Name.mid(Prefix.size()).toInt(&Ok);
    return Ok && Number >= 0 ? Number : -1;
}

// Only "False" in any case, or "0", counts as false after trimming. A missing Visible key is read
// as an empty value, so that column stays visible.
bool IsFalse(const QString& Value)
{
    const QString Text = Value.trimmed();
    return Text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || Text == QLatin1String("0");
}

// Ok is set only for a regular file no larger than MaxFileSize that opens. Reading at most
// MaxFileSize + 1 bytes also rejects a file that grew after the size check. In every other case
// the result is empty with Ok false.
QByteArray ReadSmallFile(const QString& FileName, bool& Ok)
{
    Ok = false;
    const QFileInfo Info(FileName);
    if (!Info.isFile() || Info.size() > TGridSettings::MaxFileSize)
        return {};
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly))
        return {};
    const QByteArray Text = File.read(TGridSettings::MaxFileSize + 1);
    if (Text.size() > TGridSettings::MaxFileSize)
        return {};
    Ok = true;
    return Text;
}

// Only the value is escaped; the key goes out as it stands, and each line ends in CR LF.
void AddLine(QByteArray& Text, const QString& Key, const QString& Value)
{
    Text += (Key + QLatin1Char('=') + TGridSettings::EscapeValue(Value)).toUtf8() + "\r\n";
}

void AddSection(QByteArray& Text, const QString& Name)
{
    Text += (QLatin1Char('[') + Name + QLatin1Char(']')).toUtf8() + "\r\n";
}

} // namespace

// --- Values ----------------------------------------------------------------------------------

QString TGridSettings::EscapeValue(const QString& Value)
{
    return EscapeText(Value);
}

// Recognised escapes are \\, \n, \r, \t and \x followed by two hex digits. Any other backslash, a
// trailing one, or \x with bad digits is kept as a plain character, and scanning goes on from the
// next character. For example, "a\x41b" gives "aAb" and "a\qb" stays "a\qb".
QString TGridSettings::UnescapeValue(const QString& Value)
{
    QString Result;
    Result.reserve(Value.size());
    for (qsizetype I = 0; I < Value.size(); ++I) {
        const QChar Char = Value.at(I);
        if (Char != QLatin1Char('\\') || I + 1 >= Value.size()) {
            Result += Char;
            continue;
        }
        const QChar Next = Value.at(I + 1);
        if (Next == QLatin1Char('\\')) {
            Result += QLatin1Char('\\');
        } else if (Next == QLatin1Char('n')) {
            Result += QLatin1Char('\n');
        } else if (Next == QLatin1Char('r')) {
            Result += QLatin1Char('\r');
        } else if (Next == QLatin1Char('t')) {
            Result += QLatin1Char('\t');
        } else if (Next == QLatin1Char('x') && I + 3 < Value.size()) {
            bool Ok = false;
            const ushort Code = Value.mid(I + 2, 2).toUShort(&Ok, 16);
            if (!Ok) {
                Result += Char; // not an escape after all: keep the backslash
                continue;
            }
            Result += QChar(Code);
            // Together with the loop's own step, this skips the backslash, the x and both hex
            // digits.
            I += 3;
            continue;
        } else {
            Result += Char; // an unknown escape keeps its backslash
            continue;
        }
        // Skips the escape letter that was just turned into its character.
        ++I;
    }
    return Result;
}

// --- Layout ----------------------------------------------------------------------------------

QByteArray TGridSettings::LayoutText(const TGridLayout& Layout)
{
    // A [Grid] section holds the sort, followed by one ColumnN section per column in layout order.
    // Three columns give Column1, Column2 and Column3.
    QByteArray Text;
    AddSection(Text, QStringLiteral("Grid"));
    AddLine(Text, QStringLiteral("SortField"), Layout.SortField);
    AddLine(Text, QStringLiteral("SortOrder"),
        Layout.SortDescending ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
    int Number = 0;
    for (const TGridColumn& Column : Layout.Columns) {
        AddSection(Text, QStringLiteral("Column%1").arg(++Number));
        AddLine(Text, QStringLiteral("Field"), Column.FieldName);
        AddLine(Text, QStringLiteral("Width"), QString::number(Column.Width));
        AddLine(Text, QStringLiteral("Visible"), Column.Visible ? QStringLiteral("True") : QStringLiteral("False"));
    }
    return Text;
}

// The sort comes from the [Grid] section; when there are several, the last one wins. Any SortOrder
// other than "Descending" in any case means ascending. A column section with an empty Field is
// dropped.
TGridLayout TGridSettings::ParseLayout(const QByteArray& Text)
{
    TGridLayout Layout;
    // Columns in the order of their numbers; a number given twice keeps its first section.
    QList<std::pair<int, TGridColumn>> Numbered;
    for (const TSection& Section : ParseSections(Text)) {
        if (Section.Name.compare(QStringLiteral("Grid"), Qt::CaseInsensitive) == 0) {
            Layout.SortField = Section.Value(QStringLiteral("SortField")).trimmed();
            Layout.SortDescending = Section.Value(QStringLiteral("SortOrder"))
                                        .trimmed()
                                        .compare(QStringLiteral("Descending"), Qt::CaseInsensitive)
                == 0;
            continue;
        }
        const int Number = SectionNumber(Section.Name, QStringLiteral("Column"));
        if (Number < 0)
            continue;
        TGridColumn Column;
        Column.FieldName = Section.Value(QStringLiteral("Field")).trimmed();
        if (Column.FieldName.isEmpty())
            continue;
        bool Ok = false;
        const int Width = Section.Value(QStringLiteral("Width")).trimmed().toInt(&Ok);
        // A width that does not parse, or lies outside 1..MaxColumnWidth, becomes 0. "Width=abc"
        // and "Width=0" both give 0.
        Column.Width = Ok && Width > 0 && Width <= MaxColumnWidth ? Width : 0;
        Column.Visible = !IsFalse(Section.Value(QStringLiteral("Visible")));
        Numbered.append({ Number, Column });
    }
    // The numbers only give the order, so gaps do not matter: Column7, Column2 and Column4 come
    // out as 2, 4, 7. Equal numbers keep their file order.
    std::stable_sort(Numbered.begin(), Numbered.end(), [](const auto& A, const auto& B) { return A.first < B.first; });
    for (const auto& Entry : Numbered) {
        const TGridColumn& Column = Entry.second;
        // Field names are compared in any case, so after sorting a second "word" column is dropped
        // in favour of the earlier "Word".
        const bool Known = std::any_of(Layout.Columns.begin(), Layout.Columns.end(), [&](const TGridColumn& Other) {
            return Other.FieldName.compare(Column.FieldName, Qt::CaseInsensitive) == 0;
        });
        if (!Known)
            Layout.Columns.append(Column);
    }
    return Layout;
}

void TGridSettings::SaveLayout(const QString& FileName, const TGridLayout& Layout)
{
    WriteWholeFile(FileName, LayoutText(Layout));
}

// A missing, oversized or unreadable file gives nullopt, so the caller keeps its own layout. A
// readable file with nothing usable gives an empty layout: no columns, no sort field, ascending.
std::optional<TGridLayout> TGridSettings::LoadLayout(const QString& FileName)
{
    bool Ok = false;
    const QByteArray Text = ReadSmallFile(FileName, Ok);
    if (!Ok)
        return std::nullopt;
    return ParseLayout(Text);
}

// --- Filter ----------------------------------------------------------------------------------

QByteArray TGridSettings::FilterText(const TGridFilter& Filter)
{
    // Criteria is always written, as 1 or 0. Value and DisplayText appear only in a single
    // Criterion1 section on the Word field with the like operator.
    QByteArray Text;
    AddSection(Text, QStringLiteral("Filter"));
    AddLine(Text, QStringLiteral("Criteria"), Filter.HasWordCriterion ? QStringLiteral("1") : QStringLiteral("0"));
    if (Filter.HasWordCriterion) {
        AddSection(Text, QStringLiteral("Criterion1"));
        AddLine(Text, QStringLiteral("Field"), WordField);
        AddLine(Text, QStringLiteral("Operator"), LikeOperator);
        AddLine(Text, QStringLiteral("Value"), Filter.Value);
        AddLine(Text, QStringLiteral("DisplayText"), Filter.DisplayText);
    }
    return Text;
}

// The [Filter] section's Criteria count is not read here. The first CriterionN section in file
// order that names Word with like and has a Value key wins, even when that value is empty. Every
// other criterion leaves HasWordCriterion false.
TGridFilter TGridSettings::ParseFilter(const QByteArray& Text)
{
    TGridFilter Filter;
    for (const TSection& Section : ParseSections(Text)) {
        if (SectionNumber(Section.Name, QStringLiteral("Criterion")) < 0)
            continue;
        // Only a "like" criterion on the word is one the grid can hold.
        if (Section.Value(QStringLiteral("Field")).trimmed().compare(WordField, Qt::CaseInsensitive) != 0
            || Section.Value(QStringLiteral("Operator")).trimmed().compare(LikeOperator, Qt::CaseInsensitive) != 0
            || !Section.Has(QStringLiteral("Value")))
            continue;
        Filter.HasWordCriterion = true;
        Filter.Value = Section.Value(QStringLiteral("Value"));
        Filter.DisplayText = Section.Value(QStringLiteral("DisplayText"));
        break;
    }
    return Filter;
}

void TGridSettings::SaveFilter(const QString& FileName, const TGridFilter& Filter)
{
    WriteWholeFile(FileName, FilterText(Filter));
}

// Behaves as LoadLayout does. A readable file without a usable word criterion gives a filter with
// no criterion.
std::optional<TGridFilter> TGridSettings::LoadFilter(const QString& FileName)
{
    bool Ok = false;
    const QByteArray Text = ReadSmallFile(FileName, Ok);
    if (!Ok)
        return std::nullopt;
    return ParseFilter(Text);
}
