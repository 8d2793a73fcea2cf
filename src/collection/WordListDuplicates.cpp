// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection's clean-up: removing duplicate entries, logged one by one.

#include "WordList.h"

#include "LogHandler.h"

#include <algorithm>

namespace {

// text without blanks and control characters at both ends, as WordList::trimBlanks gives
// it, without making a copy.
QStringView trimmedView(const QString& text)
{
    QStringView view(text);
    while (!view.isEmpty() && view.front().unicode() <= 0x20)
        view = view.sliced(1);
    while (!view.isEmpty() && view.back().unicode() <= 0x20)
        view.chop(1);
    return view;
}

} // namespace

// --- Duplicates ----------------------------------------------------------------------------

int WordList::deleteDuplicates(const Progress& progress)
{
    if (isEmpty())
        return 0;
    int deleted = 0;
    // The walk needs the order of Word and Category; the marked entries are then deleted by
    // their rows in that order, all in one pass over the table.
    runWithIndex(QStringLiteral("Word;Category"), [&] {
        std::vector<int> rows;
        QStringList keys;
        markDuplicates(rows, keys);
        deleted = deleteMarked(rows, keys, progress);
    });
    return deleted;
}

void WordList::runWithIndex(const QString& fieldNames, const std::function<void()>& operation)
{
    ControlsDisabled quiet(*m_dataSet);
    const QString previous = m_dataSet->indexFieldNames();
    m_dataSet->setIndexFieldNames(fieldNames);
    try {
        operation();
    } catch (...) {
        m_dataSet->setIndexFieldNames(previous);
        throw;
    }
    m_dataSet->setIndexFieldNames(previous);
}

void WordList::markDuplicates(std::vector<int>& rows, QStringList& keys)
{
    m_deleteList.clear();
    rows.clear();
    keys.clear();
    const DataTable& table = *m_dataSet;
    const int rowIdField = fieldOf(table, QStringLiteral("RowID"));
    const int wordField = fieldOf(table, QStringLiteral("Word"));
    const int categoryField = fieldOf(table, QStringLiteral("Category"));
    // The key of the group being gathered, kept as its parts: the key text is made only for a
    // group that has entries to delete.
    QString groupWord;
    QString groupCategory;
    std::vector<Duplicate> group;
    const auto finishGroup = [&] {
        if (group.size() > 1) // a single entry always stays
            markGroup(group, trimBlanks(groupWord) + QLatin1Char(';') + groupCategory, rows, keys);
        group.clear();
    };
    for (int row = 0; row < table.recordCount(); ++row) {
        QString word = table.value(row, wordField).toString();
        QString category = table.value(row, categoryField).toString();
        if (group.empty() || trimmedView(word) != trimmedView(groupWord) || category != groupCategory) {
            finishGroup();
            groupWord = std::move(word);
            groupCategory = std::move(category);
        }
        const qint32 rowId = table.value(row, rowIdField).toInt();
        group.push_back({ row, rowId, hasPhotoOf(rowId) || hasAudioOf(rowId) });
    }
    finishGroup();
}

void WordList::markGroup(std::vector<Duplicate>& group, const QString& key, std::vector<int>& rows, QStringList& keys)
{
    if (group.empty())
        return;
    // Entries with a picture or a clip always stay; when none has any, the last one stays.
    const auto withMedia = std::remove_if(group.begin(), group.end(), [](const Duplicate& d) { return d.hasMedia; });
    if (withMedia == group.end())
        group.pop_back();
    else
        group.erase(withMedia, group.end());
    for (const Duplicate& d : group) {
        m_deleteList.append(QString::number(d.rowId));
        rows.push_back(d.row);
        keys.append(key);
    }
    group.clear();
}

int WordList::deleteMarked(const std::vector<int>& rows, const QStringList& keys, const Progress& progress)
{
    if (!m_deleteList.isEmpty())
        m_modified = true;
    const int total = static_cast<int>(rows.size());
    ProgressCounter counter(progress, total);

    // The entries chosen have neither picture nor clip, and the collection knows which media
    // files exist: their deletion needs no file-system call. (Removing two missing files per
    // entry would cost more than all the rest of the clean-up.) An entry that does have media
    // still goes the ordinary way.
    m_dataSet->afterDelete = [this](DataTable& deleting) {
        const QVariant rowId = deleting.deletedValue(QStringLiteral("RowID"));
        if (rowId.isNull() || hasPhotoOf(rowId.toInt()) || hasAudioOf(rowId.toInt()))
            dataSetAfterDelete(deleting);
        else
            m_modified = true;
    };
    int deleted = 0;
    try {
        // Each line is written before its entry goes: a log that cannot be written keeps the
        // entry.
        deleted = m_dataSet->deleteRecords(rows, [&](int done) {
            if (!counter.mayContinue(done))
                return false;
            logHandler().writeLine(QStringLiteral("Delete record: %1;\t%2").arg(m_deleteList.at(done), keys.at(done)));
            return true;
        });
    } catch (...) {
        hookTableEvents();
        throw;
    }
    hookTableEvents();
    counter.finish(deleted);
    return deleted;
}
