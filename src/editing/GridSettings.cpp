// SPDX-License-Identifier: GPL-3.0-or-later
#include "GridSettings.h"

#include "FileIO.h"
#include "IniLine.h"
#include "Text.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QStringList>

#include <algorithm>

namespace {

// WordField and LikeOperator are written into every Criterion1 section by filterText, and they are
// the only field and operator parseFilter accepts, so a change to either affects both writing and
// reading.
const QString WordField = QStringLiteral("Word");
const QString LikeOperator = QStringLiteral("like");

// One [section] of a state file: its name and its keys (lower case) with their values.
struct Section
{
    QString name;
    QHash<QString, QString> values;

    // parseSections stores keys in lower case, so lookups lower the key too; a missing key gives
    // an empty string, which the parsers treat as not stored.
    QString value(const QString& key) const { return values.value(key.toLower()); }
    // has() tells a key given with an empty value apart from a missing key; parseFilter needs this
    // for Value, where an empty pattern is still a criterion.
    bool has(const QString& key) const { return values.contains(key.toLower()); }
};

// Sections are kept in file order, and a repeated name gives a second section rather than merging
// with the first; values are unescaped here, so callers only ever see plain text.
QList<Section> parseSections(const QByteArray& text)
{
    QList<Section> sections;
    for (const QString& raw : splitIniLines(QString::fromUtf8(text))) {
        const IniLine line = parseIniLine(raw);
        if (line.kind == IniLine::Kind::Section) {
            sections.append({ line.name, {} });
        } else if (line.kind == IniLine::Kind::Entry && !sections.isEmpty()) {
            // An entry outside any section is not ours; the first of a key counts.
            const QString key = line.name.toLower();
            if (!sections.last().values.contains(key))
                sections.last().values.insert(key, GridSettings::unescapeValue(line.value));
        }
    }
    return sections;
}

// The number after prefix in a section name ("Column12" gives 12), or -1.
int sectionNumber(const QString& name, const QString& prefix)
{
    // The prefix is matched without regard to case, so "column3" and "COLUMN3" both give 3.
    if (!name.startsWith(prefix, Qt::CaseInsensitive))
        return -1;
    bool ok = false;
    // toInt fails on an empty rest or on trailing text, so "Column" and "Column1x" give -1;
    // negative numbers are refused too, so -1 stays the only "not numbered" result.
    const int number = name.mid(prefix.size()).toInt(&ok);
    return ok && number >= 0 ? number : -1;
}

bool isFalse(const QString& value)
{
    // Only "False" (in any case) or "0" counts as false after trimming; anything else, including
    // an empty or missing value, is true, so a column without Visible stays shown.
    const QString text = value.trimmed();
    return text.compare(QStringLiteral("False"), Qt::CaseInsensitive) == 0 || text == QLatin1String("0");
}

QByteArray readSmallFile(const QString& fileName, bool& ok)
{
    // ok starts false so that every early return reports failure; an empty file reads
    // successfully, with ok true and empty text.
    ok = false;
    const QFileInfo info(fileName);
    // The size is checked before opening, so a large file is never read; isFile() also refuses
    // directories and missing paths.
    if (!info.isFile() || info.size() > GridSettings::MaxFileSize)
        return {};
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Reading one byte past the limit catches a file that grew after the size check: a read of
    // 1048577 bytes is refused.
    const QByteArray text = file.read(GridSettings::MaxFileSize + 1);
    if (text.size() > GridSettings::MaxFileSize)
        return {};
    ok = true;
    return text;
}

void addLine(QByteArray& text, const QString& key, const QString& value)
{
    // Only the value is escaped, so a key must be a plain name; each line ends with CR LF.
    text += (key + QLatin1Char('=') + GridSettings::escapeValue(value)).toUtf8() + "\r\n";
}

void addSection(QByteArray& text, const QString& name)
{
    text += (QLatin1Char('[') + name + QLatin1Char(']')).toUtf8() + "\r\n";
}

} // namespace

// --- Values ----------------------------------------------------------------------------------

QString GridSettings::escapeValue(const QString& value)
{
    // unescapeValue below reads what this writes, so the two must agree on the escapes.
    return escapeText(value);
}

QString GridSettings::unescapeValue(const QString& value)
{
    QString result;
    result.reserve(value.size());
    // A backslash followed by a known letter is replaced and both characters are consumed; the ++i
    // at the bottom skips the letter.
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar ch = value.at(i);
        // A lone backslash at the very end of the value is kept as it is.
        if (ch != QLatin1Char('\\') || i + 1 >= value.size()) {
            result += ch;
            continue;
        }
        const QChar next = value.at(i + 1);
        if (next == QLatin1Char('\\')) {
            result += QLatin1Char('\\');
        } else if (next == QLatin1Char('n')) {
            result += QLatin1Char('\n');
        } else if (next == QLatin1Char('r')) {
            result += QLatin1Char('\r');
        } else if (next == QLatin1Char('t')) {
            result += QLatin1Char('\t');
        } else if (next == QLatin1Char('x') && i + 3 < value.size()) {
            bool ok = false;
            const ushort code = value.mid(i + 2, 2).toUShort(&ok, 16);
            if (!ok) {
                result += ch; // not an escape after all: keep the backslash
                continue;
            }
            result += QChar(code);
            i += 3;
            continue;
        } else {
            result += ch; // an unknown escape keeps its backslash
            continue;
        }
        // Only the four one-letter escapes reach this line; it skips the letter just used.
        ++i;
    }
    return result;
}

// --- Layout ----------------------------------------------------------------------------------

QByteArray GridSettings::layoutText(const GridLayout& layout)
{
    // [Grid] comes first, then one ColumnN section per column, numbered from 1 in list order, so
    // the sort by number in parseLayout gives back the same order.
    QByteArray text;
    addSection(text, QStringLiteral("Grid"));
    addLine(text, QStringLiteral("SortField"), layout.sortField);
    addLine(text, QStringLiteral("SortOrder"),
        layout.sortDescending ? QStringLiteral("Descending") : QStringLiteral("Ascending"));
    int number = 0;
    for (const GridColumn& column : layout.columns) {
        addSection(text, QStringLiteral("Column%1").arg(++number));
        addLine(text, QStringLiteral("Field"), column.fieldName);
        // A width of 0 is written as 0, and parseLayout maps it back to 0 because it keeps only
        // 1..MaxColumnWidth.
        addLine(text, QStringLiteral("Width"), QString::number(column.width));
        addLine(text, QStringLiteral("Visible"), column.visible ? QStringLiteral("True") : QStringLiteral("False"));
    }
    return text;
}

GridLayout GridSettings::parseLayout(const QByteArray& text)
{
    GridLayout layout;
    // Columns in the order of their numbers; a number given twice keeps its first section.
    QList<std::pair<int, GridColumn>> numbered;
    // Sections other than Grid and ColumnN are ignored; a repeated [Grid] section overrides the
    // earlier one, because each is applied in turn.
    for (const Section& section : parseSections(text)) {
        if (section.name.compare(QStringLiteral("Grid"), Qt::CaseInsensitive) == 0) {
            layout.sortField = section.value(QStringLiteral("SortField")).trimmed();
            // Anything other than "Descending" in any case, including a missing key, means
            // ascending.
            layout.sortDescending = section.value(QStringLiteral("SortOrder"))
                                        .trimmed()
                                        .compare(QStringLiteral("Descending"), Qt::CaseInsensitive)
                == 0;
            continue;
        }
        const int number = sectionNumber(section.name, QStringLiteral("Column"));
        if (number < 0)
            continue;
        GridColumn column;
        column.fieldName = section.value(QStringLiteral("Field")).trimmed();
        // A column without a field name is dropped whole, whatever its width and visibility.
        if (column.fieldName.isEmpty())
            continue;
        bool ok = false;
        const int width = section.value(QStringLiteral("Width")).trimmed().toInt(&ok);
        // A width that is not a number, or lies outside 1..MaxColumnWidth, becomes 0:
        // "Width=20000" gives 0 and "Width=115" gives 115.
        column.width = ok && width > 0 && width <= MaxColumnWidth ? width : 0;
        column.visible = !isFalse(section.value(QStringLiteral("Visible")));
        numbered.append({ number, column });
    }
    // Gaps in the numbers do not matter (Column2 and Column7 become the first and the second
    // column); the stable sort keeps file order among equal numbers.
    std::stable_sort(numbered.begin(), numbered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& entry : numbered) {
        const GridColumn& column = entry.second;
        // A field already placed, compared without case, drops later columns: Field=Word in
        // Column1 and Field=word in Column2 leave only the Column1 column.
        const bool known = std::any_of(layout.columns.begin(), layout.columns.end(), [&](const GridColumn& other) {
            return other.fieldName.compare(column.fieldName, Qt::CaseInsensitive) == 0;
        });
        if (!known)
            layout.columns.append(column);
    }
    return layout;
}

void GridSettings::saveLayout(const QString& fileName, const GridLayout& layout)
{
    // Whatever writeWholeFile does on failure reaches the caller unchanged.
    writeWholeFile(fileName, layoutText(layout));
}

std::optional<GridLayout> GridSettings::loadLayout(const QString& fileName)
{
    bool ok = false;
    // nullopt only when the file could not be read; a readable file with nothing usable still
    // gives a default GridLayout.
    const QByteArray text = readSmallFile(fileName, ok);
    if (!ok)
        return std::nullopt;
    return parseLayout(text);
}

// --- Filter ----------------------------------------------------------------------------------

QByteArray GridSettings::filterText(const GridFilter& filter)
{
    QByteArray text;
    addSection(text, QStringLiteral("Filter"));
    // Criteria records 1 or 0, but parseFilter never reads it; it looks only for Criterion
    // sections.
    addLine(text, QStringLiteral("Criteria"), filter.hasWordCriterion ? QStringLiteral("1") : QStringLiteral("0"));
    if (filter.hasWordCriterion) {
        addSection(text, QStringLiteral("Criterion1"));
        addLine(text, QStringLiteral("Field"), WordField);
        addLine(text, QStringLiteral("Operator"), LikeOperator);
        addLine(text, QStringLiteral("Value"), filter.value);
        addLine(text, QStringLiteral("DisplayText"), filter.displayText);
    }
    return text;
}

GridFilter GridSettings::parseFilter(const QByteArray& text)
{
    GridFilter filter;
    for (const Section& section : parseSections(text)) {
        // Every numbered Criterion section is tried in file order; the first one that matches wins
        // and ends the loop.
        if (sectionNumber(section.name, QStringLiteral("Criterion")) < 0)
            continue;
        // Only a "like" criterion on the word is one the grid can hold.
        if (section.value(QStringLiteral("Field")).trimmed().compare(WordField, Qt::CaseInsensitive) != 0
            || section.value(QStringLiteral("Operator")).trimmed().compare(LikeOperator, Qt::CaseInsensitive) != 0
            || !section.has(QStringLiteral("Value")))
            continue;
        // Field and Operator are compared ignoring case and surrounding blanks, but Value and
        // DisplayText are kept untrimmed, because their blanks belong to the pattern.
        filter.hasWordCriterion = true;
        filter.value = section.value(QStringLiteral("Value"));
        filter.displayText = section.value(QStringLiteral("DisplayText"));
        break;
    }
    return filter;
}

void GridSettings::saveFilter(const QString& fileName, const GridFilter& filter)
{
    writeWholeFile(fileName, filterText(filter));
}

std::optional<GridFilter> GridSettings::loadFilter(const QString& fileName)
{
    bool ok = false;
    const QByteArray text = readSmallFile(fileName, ok);
    if (!ok)
        return std::nullopt;
    // As in loadLayout, nullopt means unreadable; otherwise parseFilter's result, with
    // hasWordCriterion false when no section matched.
    return parseFilter(text);
}
