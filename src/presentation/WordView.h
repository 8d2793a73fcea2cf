// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QPersistentModelIndex>
#include <QSortFilterProxyModel>
#include <QString>
#include <QStringList>

class TableModel;
class WordList;

// The word view: the rows of the collection's table that the editor's grid shows, in the
// grid's order, with a focused row. The presenter walks it and the child sees exactly these
// entries in this order; the editor puts its table view on this very object.
//
// Rows. A row is shown when the word criterion and the record filter both accept it:
// - the word criterion (at most one) compares the Word with a "like" pattern, letter case
//   ignored: "%" stands for any run of characters, "_" for one character. The word filter box
//   sets it to "%" + text + "%", so the word contains the text; an empty box leaves "%%", which
//   every entry passes, one without a word included.
// - the picture filter (0 all, 1 with a picture, 2 without) and the sound filter (0 all, 1 with
//   a recorded clip, 2 without) ask the collection's media presence, which it keeps in memory,
//   so filtering costs no file-system call. Any other index counts as 0.
// Media presence changes of single entries (a picture pasted, a clip recorded) do not refilter
// by themselves, as a grid filter is not evaluated again until it is refreshed: refreshFilter
// does that. It, and choosing a picture or sound filter, read the working folder afresh
// first, so that pictures and clips put there or removed outside the program count. The rows follow every change of the
// table's records as they happen.
//
// Order: the table's order until sort() is called with a column; then ascending or descending
// by that column: empty values first, numbers by value, text without regard to letter case
// (then with it); equal values keep the table's order.
//
// Focus. The focused row is the table's current record: setFocusedRow moves the table's cursor,
// and every move of the cursor (locate, insert, delete, a reload) moves the focus, announced by
// focusedRowChanged. When the current record is not shown (a filter or an edit hid it), the
// focus moves to the first shown row, as a grid keeps its focus on a shown row: at once when a
// filter, the order or the source changes through this object, on the next turn of the event
// loop after a change of the table, and in any case before focusedRow answers. With no rows
// shown nothing is focused and the cursor stays where it is.
//
// Ownership: the view does not own the collection. setWordList makes a table model over the
// collection's table, owned as a Qt child, and shows it; setWordList(nullptr) must come before
// the collection goes. detachSource and attachSource take the rows away and give them back
// without losing the model, so that a reload is not followed row by row.
class WordView : public QSortFilterProxyModel
{
    Q_OBJECT

public:
    explicit WordView(QObject* parent = nullptr);
    ~WordView() override;

    // Shows the list's table (attached), or nothing with nullptr. The filters and the order stay.
    void setWordList(WordList* wordList);
    WordList* wordList() const { return m_wordList; }
    // The model over the collection's table (nullptr without a collection); kept while detached.
    TableModel* tableModel() const { return m_model; }

    // While detached the view shows no rows and does not follow the table; attaching filters
    // the whole table anew with the media presence as it is then.
    void detachSource();
    void attachSource();
    bool isAttached() const;

    // --- Filters ----------------------------------------------------------------------------

    // The word filter box's text: the criterion "like", "%" + text + "%", shown as text.
    void setWordFilter(const QString& text);
    // A criterion as stored with a list: the like pattern value and the text it is shown as.
    void setWordCriterion(const QString& value, const QString& displayText);
    // No word criterion at all (the state of a new view).
    void clearWordCriterion();
    bool hasWordCriterion() const { return m_hasWordCriterion; }
    QString wordCriterionValue() const { return m_wordValue; }
    QString wordCriterionText() const { return m_wordText; }

    void setPhotoFilter(int index);
    int photoFilter() const { return m_photoFilter; }
    void setAudioFilter(int index);
    int audioFilter() const { return m_audioFilter; }
    // "Needs practice": only the entries whose latest mark in the learning record is a failure,
    // or that were never marked. Marks given meanwhile refilter nothing by themselves, so an
    // entry just marked in play stays on screen; refreshFilter brings the rows up to date.
    void setPracticeFilter(bool on);
    bool practiceFilter() const { return m_practiceFilter; }

    // Evaluates every row again (the grid's filter switched off and on), with the media
    // presence read afresh while a picture or sound filter is on. A sorted view lays the rows
    // out anew from the ranks of their sort values, so a changed filter compares integers
    // rather than texts.
    void refreshFilter();

    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    // The next row the table gains is shown whatever the filters say, for as long as it is the
    // current record: an entry the adult has just started must not vanish under the filter
    // before anything is typed into it. Once another record is current, it is filtered again.
    void keepNextNewRowShown();

    // Whether text matches pattern, a like pattern, letter case ignored.
    static bool matchesLike(const QString& text, const QString& pattern);

    // --- Focus and rows ---------------------------------------------------------------------

    // The focused row, -1 when no row is shown. Moves the table's cursor to the first shown row
    // first when the current record is hidden; gives -1 when the table cannot move just now
    // (it is announcing a change or doing bulk work).
    int focusedRow();
    // Makes the record of row the table's current record; false when row is not shown or the
    // table cannot move now. focusAboutToMove comes first when another record is to be current.
    bool setFocusedRow(int row);

    // The RowID and the Word as stored (null gives 0 and "") of a shown row.
    qint32 rowIdAt(int row) const;
    QString wordAt(int row) const;
    // The rowIds and Words of all shown rows, in the view's order.
    QList<qint32> shownRowIds() const;
    QStringList shownWords() const;
    // The table row of the entry with RowID, shown or not; -1 when there is none (RowID 0
    // included).
    int tableRowOf(qint32 rowId) const;

signals:
    // The focused row changed: another record, or the same record at another row; -1 when
    // nothing is focused.
    void focusedRowChanged(int row);
    // setFocusedRow is about to make another record current; the current one is still the
    // same, so what was typed for it can go into it now.
    void focusAboutToMove();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;
    bool lessThan(const QModelIndex& left, const QModelIndex& right) const override;

private:
    // Evaluates every row again with what is known.
    void refilter();
    // The like pattern in the form the filter tests fastest.
    struct LikePattern
    {
        enum class Kind { Contains, Equals, General };
        Kind type = Kind::Contains;
        QString literal; // Contains and Equals: the text between or without wildcards
        QList<uint> folded; // General: the pattern case-folded, as code points
    };
    static LikePattern compileLike(const QString& pattern);
    static bool matchesCompiled(const QString& text, const LikePattern& pattern);

    void findColumns();
    // The value of a field of the table's record at sourceRow; null outside the table.
    QVariant sourceValue(int sourceRow, int column) const;
    // The same for a text field, without copies: empty for null or outside the table.
    const QString& sourceText(int sourceRow, int column) const;
    // The sort column's value at SourceRow, from a copy of the whole column made at the first
    // comparison and kept up to date with every change of the table's rows: a sort compares
    // rows all over the table, and reading each from its record costs several cache misses.
    // A value made ready for comparing: null, a number, or text with its case-folded form, so
    // that a sort does not fold the same text again at every comparison.
    struct SortKey
    {
        bool isNull = true;
        bool isNumber = false;
        qint64 number = 0;
        QString text;
        QString folded;
    };
    static SortKey makeSortKey(const QVariant& value);
    static bool sortKeyLess(const SortKey& a, const SortKey& b);
    const SortKey& sortValue(int sourceRow, int column) const;
    // The ranks of the sort values (m_sortRanks) for column, made when they are missing. They
    // are made with the whole column's copy and before every sort of all shown rows; any
    // change of the column's values drops them, and a single row moving into place compares
    // the values themselves.
    void prepareSortRanks(int column) const;
    void makeSortRanks() const;
    void dropSortValues();
    void sortValuesChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight);
    void sortValuesInserted(const QModelIndex& parent, int first, int last);
    void sortValuesRemoved(const QModelIndex& parent, int first, int last);
    // The proxy row of the table's current record, or -1; moves nothing.
    int mappedFocus() const;
    int sourceRowOf(int row) const;
    // Announces the focused row when it changed; asks for a later focus check when the current
    // record is hidden.
    void noteFocus();
    void queueFocusCheck();
    // Moves the cursor to the first shown row when the current record is hidden; false when no
    // row is focused afterwards.
    bool keepFocusShown();

    WordList* m_wordList = nullptr;
    TableModel* m_model = nullptr; // Qt child
    bool m_attached = false;
    int m_wordColumn = -1;
    int m_rowIdColumn = -1;

    bool m_hasWordCriterion = false;
    QString m_wordValue;
    QString m_wordText;
    LikePattern m_wordPattern;
    int m_photoFilter = 0;
    int m_audioFilter = 0;
    bool m_practiceFilter = false;

    mutable QList<SortKey> m_sortValues; // by source row
    mutable int m_sortValuesColumn = -1; // the column m_sortValues holds, -1: none
    // By source row: the place of its value among all values of m_sortValues, equal values
    // sharing one place (so equal rows keep the table's order both ways); empty: not made.
    mutable QList<int> m_sortRanks;

    bool m_keepNextNew = false;
    QPersistentModelIndex m_keptRow; // in the table model
    void noteNewRows(const QModelIndex& parent, int first, int last);
    void releaseKeptRow();

    int m_lastFocused = -1;
    bool m_focusCheckQueued = false;
};
