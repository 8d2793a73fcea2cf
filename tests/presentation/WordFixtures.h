// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Helpers of the word view and presenter tests: entries with pictures and clips made through
// the collection's own operations, and plain file access.

#include "FileFixtures.h"
#include "WordList.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSet>
#include <QString>
#include <QVariant>

#include <gtest/gtest.h>

#include <utility>

#include <ostream>

// Texts in test failures as text, not as bytes.
inline void printTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace wordfixtures {

// Whole files, under the names these tests use.
inline constexpr auto* WriteBytes = &fixtures::writeFile;
inline constexpr auto* ReadBytes = &fixtures::readFile;

inline QImage smallPicture(Qt::GlobalColor color = Qt::blue)
{
    QImage picture(6, 4, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// One entry to add: a null Word stays null; Clip names a sound file to keep as its clip.
struct Entry
{
    Entry(QVariant word, bool photo = false, QString clip = {}, QVariant color = {}, QString category = {})
        : word(std::move(word))
        , photo(photo)
        , clip(std::move(clip))
        , color(std::move(color))
        , category(std::move(category))
    { }

    QVariant word;
    bool photo;
    QString clip;
    QVariant color;
    QString category;
};

// Appends and posts the entry, then gives it its picture and clip; gives its RowID.
inline qint32 addEntry(WordList& data, const Entry& entry)
{
    DataTable& table = data.dataSet();
    table.append();
    table.fieldByName(QStringLiteral("Word")).setValue(entry.word);
    table.fieldByName(QStringLiteral("BackColor")).setValue(entry.color);
    if (!entry.category.isEmpty())
        table.fieldByName(QStringLiteral("Category")).setAsString(entry.category);
    table.post();
    if (entry.photo)
        data.storePhoto(smallPicture());
    if (!entry.clip.isEmpty())
        data.storeAudio(entry.clip);
    return data.currentRowId();
}

// The table's current entry's Word as stored.
inline QString currentWordAsStored(WordList& data)
{
    return data.dataSet().fieldByName(QStringLiteral("Word")).asString();
}

// The rowIds of the entries whose picture (photo) or clip file exists in the working folder.
inline QSet<qint32> rowIdsWithFile(WordList& data, bool photo)
{
    QSet<qint32> result;
    DataTable& table = data.dataSet();
    const int field = table.fieldIndex(QStringLiteral("RowID"));
    for (int row = 0; row < table.recordCount(); ++row) {
        const qint32 rowId = table.value(row, field).toInt();
        if (QFileInfo(photo ? data.photoFileNameOf(rowId) : data.audioFileNameOf(rowId)).isFile())
            result.insert(rowId);
    }
    return result;
}

inline QSet<qint32> allRowIds(WordList& data)
{
    QSet<qint32> result;
    DataTable& table = data.dataSet();
    const int field = table.fieldIndex(QStringLiteral("RowID"));
    for (int row = 0; row < table.recordCount(); ++row)
        result.insert(table.value(row, field).toInt());
    return result;
}

} // namespace wordfixtures
