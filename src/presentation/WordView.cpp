// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordView.h"

#include "DataTable.h"
#include "TableModel.h"
#include "WordList.h"

#include <QMetaObject>

#include <algorithm>
#include <numeric>
#include <vector>

namespace {

const QString WordField = QStringLiteral("Word");
const QString RowIDField = QStringLiteral("RowID");

int normalFilterIndex(int index)
{
    return index == 1 || index == 2 ? index : 0;
}

bool isWildcard(QChar character)
{
    return character == QLatin1Char('%') || character == QLatin1Char('_');
}

} // namespace

WordView::WordView(QObject* parent)
    : QSortFilterProxyModel(parent)
{
    setDynamicSortFilter(true);
    // The proxy's own announcements: whatever moved rows around may have moved the focus.
    connect(this, &QAbstractItemModel::rowsInserted, this, &WordView::noteFocus);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &WordView::noteFocus);
    connect(this, &QAbstractItemModel::rowsMoved, this, &WordView::noteFocus);
    connect(this, &QAbstractItemModel::layoutChanged, this, &WordView::noteFocus);
    connect(this, &QAbstractItemModel::modelReset, this, &WordView::noteFocus);
}

WordView::~WordView()
{
    // The model goes with the view; nobody is told of the rows leaving a view that is going.
    blockSignals(true);
    setSourceModel(nullptr);
}

// --- Source ----------------------------------------------------------------------------------

void WordView::setWordList(WordList* wordList)
{
    m_attached = false;
    setSourceModel(nullptr);
    delete m_model;
    m_model = nullptr;
    dropSortValues();
    m_wordList = wordList;
    m_wordColumn = m_rowIdColumn = -1;
    m_keepNextNew = false;
    if (wordList) {
        m_model = new TableModel(&wordList->dataSet(), this);
        // Connected before the proxy connects itself, so the columns are known again before
        // the proxy filters a reloaded table.
        connect(m_model, &QAbstractItemModel::modelReset, this, &WordView::findColumns);
        connect(m_model, &QAbstractItemModel::modelReset, this, &WordView::dropSortValues);
        connect(m_model, &QAbstractItemModel::layoutChanged, this, &WordView::dropSortValues);
        connect(m_model, &QAbstractItemModel::rowsMoved, this, &WordView::dropSortValues);
        connect(m_model, &QAbstractItemModel::dataChanged, this, &WordView::sortValuesChanged);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &WordView::sortValuesInserted);
        connect(m_model, &QAbstractItemModel::rowsInserted, this, &WordView::noteNewRows);
        connect(m_model, &TableModel::currentRowChanged, this, &WordView::releaseKeptRow);
        connect(m_model, &QAbstractItemModel::rowsRemoved, this, &WordView::sortValuesRemoved);
        connect(m_model, &TableModel::currentRowChanged, this, &WordView::noteFocus);
        attachSource();
    } else {
        noteFocus();
    }
}

void WordView::detachSource()
{
    if (!m_attached)
        return;
    m_attached = false;
    setSourceModel(nullptr);
    noteFocus();
}

void WordView::attachSource()
{
    if (m_attached || !m_model)
        return;
    findColumns();
    m_attached = true;
    setSourceModel(m_model);
    keepFocusShown();
    noteFocus();
}

bool WordView::isAttached() const
{
    return m_attached;
}

void WordView::findColumns()
{
    m_wordColumn = m_model ? m_model->fieldColumn(WordField) : -1;
    m_rowIdColumn = m_model ? m_model->fieldColumn(RowIDField) : -1;
}

// --- Filters ---------------------------------------------------------------------------------

void WordView::setWordFilter(const QString& text)
{
    setWordCriterion(QLatin1Char('%') + text + QLatin1Char('%'), text);
}

void WordView::setWordCriterion(const QString& value, const QString& displayText)
{
    m_hasWordCriterion = true;
    m_wordValue = value;
    m_wordText = displayText;
    m_wordPattern = compileLike(value);
    refilter();
}

void WordView::clearWordCriterion()
{
    m_hasWordCriterion = false;
    m_wordValue.clear();
    m_wordText.clear();
    m_wordPattern = {};
    refilter();
}

void WordView::setPhotoFilter(int index)
{
    m_photoFilter = normalFilterIndex(index);
    refreshFilter();
}

void WordView::setAudioFilter(int index)
{
    m_audioFilter = normalFilterIndex(index);
    refreshFilter();
}

void WordView::setPracticeFilter(bool on)
{
    m_practiceFilter = on;
    refreshFilter();
}

void WordView::keepNextNewRowShown()
{
    m_keepNextNew = true;
}

// Connected before the proxy hears of the rows, so the new row is kept when it is filtered.
void WordView::noteNewRows(const QModelIndex& parent, int first, int)
{
    if (!m_keepNextNew || parent.isValid())
        return;
    m_keepNextNew = false;
    m_keptRow = QPersistentModelIndex(m_model->index(first, 0));
}

void WordView::releaseKeptRow()
{
    if (!m_keptRow.isValid() || m_model->currentRow() == m_keptRow.row())
        return;
    m_keptRow = QPersistentModelIndex();
    invalidateRowsFilter();
}

void WordView::refreshFilter()
{
    // Pictures and clips may have come or gone outside the program since the folder was read.
    if ((m_photoFilter != 0 || m_audioFilter != 0) && m_wordList)
        m_wordList->rescanMedia();
    refilter();
}

void WordView::refilter()
{
    // The proxy's own refilter keeps the order but moves the changed rows in and out one run
    // at a time, each run announced and the whole mapping rebuilt after it: a key that brings
    // back thousands of rows scattered over the order costs seconds. Laying out the shown rows
    // anew and sorting them by rank is a few milliseconds at 50,000 rows.
    prepareSortRanks(sortColumn());
    invalidate();
    keepFocusShown();
    noteFocus();
}

QVariant WordView::sourceValue(int sourceRow, int column) const
{
    // Straight from the table: the filter and the sort ask for every row, and the way through
    // the model's indexes costs as much again. While the table's controls are disabled it may
    // hold other rows than the model announced; those read as empty, as the model gives them.
    const DataTable* table = m_model ? m_model->table() : nullptr;
    if (!table || column < 0 || sourceRow < 0 || sourceRow >= table->recordCount() || column >= table->fieldCount())
        return QVariant();
    return table->value(sourceRow, column);
}

const QString& WordView::sourceText(int sourceRow, int column) const
{
    static const QString Empty;
    const DataTable* table = m_model ? m_model->table() : nullptr;
    if (!table || column < 0 || sourceRow < 0 || sourceRow >= table->recordCount() || column >= table->fieldCount())
        return Empty;
    const QString* text = table->textAt(sourceRow, column);
    return text ? *text : Empty;
}

bool WordView::filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const
{
    if (!m_model || sourceParent.isValid())
        return true;
    if (m_keptRow.isValid() && m_keptRow.row() == sourceRow)
        return true;
    // An entry without a word is an empty word here, so "%%" keeps it.
    if (m_hasWordCriterion && !matchesCompiled(sourceText(sourceRow, m_wordColumn), m_wordPattern))
        return false;
    if ((m_photoFilter != 0 || m_audioFilter != 0 || m_practiceFilter) && m_wordList) {
        const qint32 rowId = sourceValue(sourceRow, m_rowIdColumn).toInt();
        if (m_photoFilter != 0 && (m_photoFilter == 1) != m_wordList->hasPhotoOf(rowId))
            return false;
        if (m_audioFilter != 0 && (m_audioFilter == 1) != m_wordList->hasAudioOf(rowId))
            return false;
        if (m_practiceFilter && !m_wordList->record().needsPractice(rowId))
            return false;
    }
    return true;
}

WordView::SortKey WordView::makeSortKey(const QVariant& value)
{
    SortKey key;
    if (value.isNull())
        return key;
    key.isNull = false;
    if (value.typeId() == QMetaType::Int) {
        key.isNumber = true;
        key.number = value.toInt();
    }
    key.text = value.toString();
    key.folded = key.text.toCaseFolded();
    return key;
}

const WordView::SortKey& WordView::sortValue(int sourceRow, int column) const
{
    static const SortKey Null;
    const DataTable* table = m_model ? m_model->table() : nullptr;
    const int count = table ? table->recordCount() : 0;
    if (column != m_sortValuesColumn || m_sortValues.size() != count) {
        m_sortValues.resize(count);
        for (int row = 0; row < count; ++row)
            m_sortValues[row] = makeSortKey(sourceValue(row, column));
        m_sortValuesColumn = column;
        // A whole copy is made for a sort of the whole view.
        makeSortRanks();
    }
    return sourceRow >= 0 && sourceRow < count ? m_sortValues.at(sourceRow) : Null;
}

void WordView::prepareSortRanks(int column) const
{
    if (column < 0 || !m_model || !m_attached)
        return;
    sortValue(0, column);
    if (m_sortRanks.size() != m_sortValues.size())
        makeSortRanks();
}

void WordView::makeSortRanks() const
{
    const int count = static_cast<int>(m_sortValues.size());
    std::vector<int> rows(static_cast<std::size_t>(count));
    std::iota(rows.begin(), rows.end(), 0);
    std::sort(rows.begin(), rows.end(), [this](int a, int b) { return sortKeyLess(m_sortValues[a], m_sortValues[b]); });
    m_sortRanks.resize(count);
    int rank = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0 && sortKeyLess(m_sortValues[rows[i - 1]], m_sortValues[rows[i]]))
            ++rank;
        m_sortRanks[rows[i]] = rank;
    }
}

// The slots below are connected before the proxy's own, so the copy is right by the time the
// proxy sorts the changed rows in.
void WordView::dropSortValues()
{
    m_sortValues.clear();
    m_sortValues.squeeze();
    m_sortRanks.clear();
    m_sortRanks.squeeze();
    m_sortValuesColumn = -1;
}

void WordView::sortValuesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    if (m_sortValuesColumn < 0 || m_sortValuesColumn < topLeft.column() || m_sortValuesColumn > bottomRight.column())
        return;
    m_sortRanks.clear();
    for (int row = topLeft.row(); row <= bottomRight.row(); ++row) {
        if (row >= m_sortValues.size()) {
            dropSortValues();
            return;
        }
        m_sortValues[row] = makeSortKey(sourceValue(row, m_sortValuesColumn));
    }
}

void WordView::sortValuesInserted(const QModelIndex& parent, int first, int last)
{
    if (m_sortValuesColumn < 0 || parent.isValid())
        return;
    if (first > m_sortValues.size()) {
        dropSortValues();
        return;
    }
    m_sortRanks.clear();
    for (int row = first; row <= last; ++row)
        m_sortValues.insert(row, makeSortKey(sourceValue(row, m_sortValuesColumn)));
}

void WordView::sortValuesRemoved(const QModelIndex& parent, int first, int last)
{
    if (m_sortValuesColumn < 0 || parent.isValid())
        return;
    if (last >= m_sortValues.size()) {
        dropSortValues();
        return;
    }
    m_sortRanks.clear();
    m_sortValues.remove(first, last - first + 1);
}

void WordView::sort(int column, Qt::SortOrder order)
{
    prepareSortRanks(column);
    QSortFilterProxyModel::sort(column, order);
}

bool WordView::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // A sort of many rows comes here hundreds of thousands of times: ranks made for this very
    // table answer at once.
    const qsizetype ranked = m_sortRanks.size();
    if (ranked != 0 && left.column() == m_sortValuesColumn && ranked == m_model->table()->recordCount()
        && static_cast<std::size_t>(left.row()) < static_cast<std::size_t>(ranked)
        && static_cast<std::size_t>(right.row()) < static_cast<std::size_t>(ranked))
        return m_sortRanks.at(left.row()) < m_sortRanks.at(right.row());
    const SortKey& a = sortValue(left.row(), left.column());
    const SortKey& b = sortValue(right.row(), right.column());
    return sortKeyLess(a, b);
}

bool WordView::sortKeyLess(const SortKey& a, const SortKey& b)
{
    if (a.isNull || b.isNull)
        return a.isNull && !b.isNull;
    if (a.isNumber && b.isNumber)
        return a.number < b.number;
    // Letter case ignored first (the case-folded texts), then counting, so the order is total.
    const int folded = a.folded.compare(b.folded, Qt::CaseSensitive);
    if (folded != 0)
        return folded < 0;
    return a.text.compare(b.text, Qt::CaseSensitive) < 0;
}

// --- Like patterns ---------------------------------------------------------------------------

WordView::LikePattern WordView::compileLike(const QString& pattern)
{
    LikePattern result;
    // The word filter box always gives "%text%": a plain search for text, letter case ignored.
    const bool enclosed
        = pattern.size() >= 2 && pattern.front() == QLatin1Char('%') && pattern.back() == QLatin1Char('%');
    const QString inner = enclosed ? pattern.mid(1, pattern.size() - 2) : pattern;
    if (std::none_of(inner.begin(), inner.end(), isWildcard)) {
        result.type = enclosed ? LikePattern::Kind::Contains : LikePattern::Kind::Equals;
        result.literal = inner;
        return result;
    }
    result.type = LikePattern::Kind::General;
    result.folded = pattern.toCaseFolded().toUcs4();
    return result;
}

bool WordView::matchesCompiled(const QString& text, const LikePattern& pattern)
{
    switch (pattern.type) {
    case LikePattern::Kind::Contains:
        return text.contains(pattern.literal, Qt::CaseInsensitive);
    case LikePattern::Kind::Equals:
        return text.compare(pattern.literal, Qt::CaseInsensitive) == 0;
    case LikePattern::Kind::General:
        break;
    }
    // Wildcards over code points, so "_" takes a character outside the basic plane whole. A
    // "%" remembers where it stood; on a mismatch the match goes back there and lets that "%"
    // take one more character.
    const QList<uint> chars = text.toCaseFolded().toUcs4();
    const QList<uint>& wild = pattern.folded;
    const qsizetype textSize = chars.size();
    const qsizetype wildSize = wild.size();
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype star = -1;
    qsizetype starText = 0;
    while (t < textSize) {
        if (p < wildSize && wild[p] == '%') {
            star = p++;
            starText = t;
        } else if (p < wildSize && (wild[p] == '_' || wild[p] == chars[t])) {
            ++p;
            ++t;
        } else if (star >= 0) {
            p = star + 1;
            t = ++starText;
        } else {
            return false;
        }
    }
    while (p < wildSize && wild[p] == '%')
        ++p;
    return p == wildSize;
}

bool WordView::matchesLike(const QString& text, const QString& pattern)
{
    return matchesCompiled(text, compileLike(pattern));
}

// --- Focus -----------------------------------------------------------------------------------

int WordView::sourceRowOf(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    return mapToSource(index(row, 0)).row();
}

int WordView::mappedFocus() const
{
    if (!m_attached || !m_model || sourceModel() != m_model)
        return -1;
    const int sourceRow = m_model->currentRow();
    if (sourceRow < 0 || sourceRow >= m_model->rowCount())
        return -1;
    const QModelIndex shown = mapFromSource(m_model->index(sourceRow, 0));
    return shown.isValid() ? shown.row() : -1;
}

void WordView::noteFocus()
{
    const int row = mappedFocus();
    if (row != m_lastFocused) {
        m_lastFocused = row;
        emit focusedRowChanged(row);
    }
    if (row < 0 && rowCount() > 0)
        queueFocusCheck();
}

void WordView::queueFocusCheck()
{
    if (m_focusCheckQueued)
        return;
    m_focusCheckQueued = true;
    // The table may be in the middle of announcing a change, when nobody may move its cursor.
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_focusCheckQueued = false;
            keepFocusShown();
        },
        Qt::QueuedConnection);
}

bool WordView::keepFocusShown()
{
    if (rowCount() == 0)
        return false;
    if (mappedFocus() >= 0)
        return true;
    // The cursor's move announces itself and so reaches noteFocus.
    if (!m_model->setCurrentRow(sourceRowOf(0)))
        return false;
    return mappedFocus() >= 0;
}

int WordView::focusedRow()
{
    return keepFocusShown() ? mappedFocus() : -1;
}

bool WordView::setFocusedRow(int row)
{
    // The record meant is the one shown at row now, even when what the listeners write
    // re-sorts the view.
    const int sourceRow = sourceRowOf(row);
    if (sourceRow < 0)
        return false;
    if (sourceRow != m_model->currentRow())
        emit focusAboutToMove();
    if (!m_model->setCurrentRow(sourceRow))
        return false;
    noteFocus();
    return true;
}

// --- Shown rows ------------------------------------------------------------------------------

qint32 WordView::rowIdAt(int row) const
{
    return sourceValue(sourceRowOf(row), m_rowIdColumn).toInt();
}

QString WordView::wordAt(int row) const
{
    return sourceValue(sourceRowOf(row), m_wordColumn).toString();
}

QList<qint32> WordView::shownRowIds() const
{
    QList<qint32> result;
    const int count = rowCount();
    result.reserve(count);
    for (int row = 0; row < count; ++row)
        result.append(rowIdAt(row));
    return result;
}

QStringList WordView::shownWords() const
{
    QStringList result;
    const int count = rowCount();
    result.reserve(count);
    for (int row = 0; row < count; ++row)
        result.append(wordAt(row));
    return result;
}

int WordView::tableRowOf(qint32 rowId) const
{
    if (!m_wordList || rowId == 0)
        return -1;
    const DataTable& table = m_wordList->dataSet();
    if (table.isEmpty())
        return -1;
    if (m_wordList->currentRowId() == rowId)
        return table.recNo();
    const int column = table.fieldIndex(RowIDField);
    for (int row = 0; row < table.recordCount(); ++row) {
        if (table.value(row, column).toInt() == rowId)
            return row;
    }
    return -1;
}
