// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

// The four read marks the adult gives in the play window, as the record names them: the
// status words the entry's Status field takes.
enum class MarkCode { WordRead, WordFailed, PicRead, PicFailed };

// One mark: when it was given (local time with its offset from UTC), to which entry, which.
struct Mark
{
    QDateTime when;
    qint32 rowId = 0;
    MarkCode code = MarkCode::WordRead;

    bool operator==(const Mark&) const = default;
};

// What the record says of one entry: the marks of each kind and the latest one (in the order
// the marks were given).
struct MarkCounts
{
    int wordRead = 0;
    int wordFailed = 0;
    int picRead = 0;
    int picFailed = 0;
    QDateTime last;
    MarkCode lastCode = MarkCode::WordRead;

    int total() const { return wordRead + wordFailed + picRead + picFailed; }
};

// The marks of one day: read (word or picture) against failed.
struct DayMarks
{
    QDate day;
    int read = 0;
    int failed = 0;

    bool operator==(const DayMarks&) const = default;
};

// The learning record of a word list: every mark the adult gave, kept in the file
// "Learning.log" in the list's working folder, so that it travels inside the word archive
// with the list. The entry's Status keeps only the last mark; the record keeps them all.
//
// The file is text (UTF-8, LF), one line per mark, three fields separated by a tab:
//   2026-12-12T17:03:21+01:00<TAB>12<TAB>AbleToReadWord
// the local time in ISO 8601 with its offset, the entry's RowID, the mark's status word.
//
// Crash safety: each mark is appended with one write() of its whole line to the file opened
// with O_APPEND; the archive is not touched until the list is saved. A line is whole or
// absent: a process killed or a disk filled mid-write leaves at most one torn last line, which
// the reader drops (only lines ended by a line break count, and a line that does not parse is
// skipped). Before the next mark is appended behind such a fragment, the fragment gets its
// line break, so it stays a line of its own and never spoils the new one.
//
// A mark that cannot be written (a full disk) is kept in memory and written with the next mark
// or by Flush, which the collection calls before it packs the archive, so a save that succeeds
// holds every mark. Nothing else in the program writes the file; code that does not know it
// carries it along as any other file of the working folder.
//
// Ownership: the collection owns its record; the record knows only the folder's name.
class LearningRecord
{
public:
    // The file's name inside the working folder.
    static const QString FileName;

    // dir: the working folder, ending with a separator.
    explicit LearningRecord(QString dir);

    // Reads the file anew (a missing file is an empty record). A file that cannot be read
    // leaves the record empty and names the reason in lastError.
    void load();
    // Forgets every mark (the working folder was emptied).
    void clear();

    // Appends a mark to the file and to the record. False when the line could not be written
    // (see lastError): the mark stays in memory and goes out with the next write.
    bool append(qint32 rowId, MarkCode code, const QDateTime& when = QDateTime::currentDateTime());
    // Writes the marks still waiting; false (and lastError) when that fails again.
    bool flush();
    bool hasPending() const { return !m_pending.isEmpty(); }
    const QString& lastError() const { return m_lastError; }

    // Every mark, in the file's order (the order they were given).
    const std::vector<Mark>& marks() const { return m_marks; }
    // The counts per RowID; entries never marked have none.
    const QHash<qint32, MarkCounts>& counts() const { return m_counts; }
    // The latest mark of the entry is a failure, or it was never marked.
    bool needsPractice(qint32 rowId) const;
    // The largest RowID the record names, 0 for none.
    qint32 maxRowId() const { return m_maxRowId; }

    // --- The format ----------------------------------------------------------------------------

    static QString codeText(MarkCode code);
    static std::optional<MarkCode> codeOf(QByteArrayView text);
    static bool isFailure(MarkCode code) { return code == MarkCode::WordFailed || code == MarkCode::PicFailed; }
    // when as the record writes it: "yyyy-MM-ddTHH:mm:ss+HH:mm", local time with its offset.
    static QByteArray timeText(const QDateTime& when);
    // The mark's line, ended by its line break. The time is written as local time with its
    // offset from UTC, to the second.
    static QByteArray formatLine(const Mark& mark);
    // One line without its line break (a CR before it is allowed); nothing when it is no mark.
    static std::optional<Mark> parseLine(QByteArrayView line);
    // The marks of every whole line of text; a last line without its line break is torn and is
    // left out, as are lines that are no mark.
    static std::vector<Mark> parseText(QByteArrayView text);

    // marks per day from first to last (both included, one element per day, oldest first) of
    // the marks whose entry include accepts (every entry without include). A mark counts on
    // the day of its own local time.
    static std::vector<DayMarks> marksPerDay(
        const std::vector<Mark>& marks, QDate first, QDate last, const std::function<bool(qint32 rowId)>& include = {});
    // The marks in the order of their time, oldest first; marks of the same instant keep the
    // order they were given in.
    static std::vector<Mark> byTime(std::vector<Mark> marks);

private:
    QString path() const { return m_dir + FileName; }
    void note(const Mark& mark);

    QString m_dir;
    std::vector<Mark> m_marks;
    QHash<qint32, MarkCounts> m_counts;
    qint32 m_maxRowId = 0;
    // Lines not yet in the file.
    QByteArray m_pending;
    // Whether the file's end was looked at since the folder was last emptied or read, and
    // whether it ends in a torn line that needs its line break before the next line.
    bool m_endChecked = false;
    bool m_needsBreak = false;
    QString m_lastError;
};
