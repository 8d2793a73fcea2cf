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
enum class TMarkCode { WordRead, WordFailed, PicRead, PicFailed };

// One mark: when it was given (local time with its offset from UTC), to which entry, which.
struct TMark
{
    QDateTime When;
    qint32 RowID = 0;
    TMarkCode Code = TMarkCode::WordRead;

    bool operator==(const TMark&) const = default;
};

// What the record says of one entry: the marks of each kind and the latest one (in the order
// the marks were given).
struct TMarkCounts
{
    int WordRead = 0;
    int WordFailed = 0;
    int PicRead = 0;
    int PicFailed = 0;
    QDateTime Last;
    TMarkCode LastCode = TMarkCode::WordRead;

    int Total() const { return WordRead + WordFailed + PicRead + PicFailed; }
};

// The marks of one day: read (word or picture) against failed.
struct TDayMarks
{
    QDate Day;
    int Read = 0;
    int Failed = 0;

    bool operator==(const TDayMarks&) const = default;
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
class TLearningRecord
{
public:
    // The file's name inside the working folder.
    static const QString FileName;

    // Dir: the working folder, ending with a separator.
    explicit TLearningRecord(QString Dir);

    // Reads the file anew (a missing file is an empty record). A file that cannot be read
    // leaves the record empty and names the reason in LastError.
    void Load();
    // Forgets every mark (the working folder was emptied).
    void Clear();

    // Appends a mark to the file and to the record. False when the line could not be written
    // (see LastError): the mark stays in memory and goes out with the next write.
    bool Append(qint32 RowID, TMarkCode Code, const QDateTime& When = QDateTime::currentDateTime());
    // Writes the marks still waiting; false (and LastError) when that fails again.
    bool Flush();
    bool HasPending() const { return !FPending.isEmpty(); }
    const QString& LastError() const { return FLastError; }

    // Every mark, in the file's order (the order they were given).
    const std::vector<TMark>& Marks() const { return FMarks; }
    // The counts per RowID; entries never marked have none.
    const QHash<qint32, TMarkCounts>& Counts() const { return FCounts; }
    // The latest mark of the entry is a failure, or it was never marked.
    bool NeedsPractice(qint32 RowID) const;
    // The largest RowID the record names, 0 for none.
    qint32 MaxRowID() const { return FMaxRowID; }

    // --- The format ----------------------------------------------------------------------------

    static QString CodeText(TMarkCode Code);
    static std::optional<TMarkCode> CodeOf(QByteArrayView Text);
    static bool IsFailure(TMarkCode Code) { return Code == TMarkCode::WordFailed || Code == TMarkCode::PicFailed; }
    // When as the record writes it: "yyyy-MM-ddTHH:mm:ss+HH:mm", local time with its offset.
    static QByteArray TimeText(const QDateTime& When);
    // The mark's line, ended by its line break. The time is written as local time with its
    // offset from UTC, to the second.
    static QByteArray FormatLine(const TMark& Mark);
    // One line without its line break (a CR before it is allowed); nothing when it is no mark.
    static std::optional<TMark> ParseLine(QByteArrayView Line);
    // The marks of every whole line of Text; a last line without its line break is torn and is
    // left out, as are lines that are no mark.
    static std::vector<TMark> ParseText(QByteArrayView Text);

    // Marks per day from First to Last (both included, one element per day, oldest first) of
    // the marks whose entry Include accepts (every entry without Include). A mark counts on
    // the day of its own local time.
    static std::vector<TDayMarks> MarksPerDay(const std::vector<TMark>& Marks, QDate First, QDate Last,
        const std::function<bool(qint32 RowID)>& Include = {});
    // The marks in the order of their time, oldest first; marks of the same instant keep the
    // order they were given in.
    static std::vector<TMark> ByTime(std::vector<TMark> Marks);

private:
    QString Path() const { return FDir + FileName; }
    void Note(const TMark& Mark);

    QString FDir;
    std::vector<TMark> FMarks;
    QHash<qint32, TMarkCounts> FCounts;
    qint32 FMaxRowID = 0;
    // Lines not yet in the file.
    QByteArray FPending;
    // Whether the file's end was looked at since the folder was last emptied or read, and
    // whether it ends in a torn line that needs its line break before the next line.
    bool FEndChecked = false;
    bool FNeedsBreak = false;
    QString FLastError;
};
