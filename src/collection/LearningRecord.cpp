// SPDX-License-Identifier: GPL-3.0-or-later
#include "LearningRecord.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct CodeName
{
    MarkCode code;
    const char* name;
};

// Each mark code is paired with the word the log stores for it; codeText and codeOf both search
// this one table, so a line formatLine writes reads back to the same code.
constexpr CodeName CodeNames[] = {
    { MarkCode::WordRead, "AbleToReadWord" },
    { MarkCode::WordFailed, "FailToReadWord" },
    { MarkCode::PicRead, "AbleToReadPic" },
    { MarkCode::PicFailed, "FailToReadPic" },
};

// A run of count decimal digits at text[at]; -1 when any is not a digit.
int digits(QByteArrayView text, qsizetype at, int count)
{
    // A non-digit gives -1 for the whole run, which QDate or QTime::isValid then rejects, so
    // parseTime needs no check of its own per field; "0123" gives 123.
    int value = 0;
    for (int i = 0; i < count; ++i) {
        const char c = text.at(at + i);
        if (c < '0' || c > '9')
            return -1;
        value = value * 10 + (c - '0');
    }
    return value;
}

// "yyyy-MM-ddTHH:mm:ss" followed by "Z" or "+HH:mm" / "-HH:mm": the form formatLine writes.
std::optional<QDateTime> parseTime(QByteArrayView text)
{
    // Length 20 is the "Z" form and 25 the "+HH:mm" form; checking the length first keeps every
    // later at() inside the text.
    if (text.size() != 20 && text.size() != 25)
        return std::nullopt;
    if (text.at(4) != '-' || text.at(7) != '-' || text.at(10) != 'T' || text.at(13) != ':' || text.at(16) != ':')
        return std::nullopt;
    const QDate date(digits(text, 0, 4), digits(text, 5, 2), digits(text, 8, 2));
    const int hour = digits(text, 11, 2);
    const int minute = digits(text, 14, 2);
    const int second = digits(text, 17, 2);
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    int offset = 0;
    if (text.size() == 20) {
        if (text.at(19) != 'Z')
            return std::nullopt;
    } else {
        const char sign = text.at(19);
        const int offsetHours = digits(text, 20, 2);
        const int offsetMinutes = digits(text, 23, 2);
        // Offsets above 14 hours, or a missing colon between hours and minutes, make the stamp
        // invalid.
        if ((sign != '+' && sign != '-') || text.at(22) != ':' || offsetHours < 0 || offsetHours > 14
            || offsetMinutes < 0 || offsetMinutes > 59)
            return std::nullopt;
        // Example: "-05:30" gives (5*3600 + 30*60) * -1 = -19800 seconds.
        offset = (offsetHours * 3600 + offsetMinutes * 60) * (sign == '-' ? -1 : 1);
    }
    return QDateTime(date, QTime(hour, minute, second), Qt::OffsetFromUTC, offset);
}

// A decimal RowID that fits 32 bits, an optional minus sign first.
std::optional<qint32> parseRowId(QByteArrayView text)
{
    // At most 10 digits keep the qint64 sum from overflowing before the range check; "-2147483648"
    // is accepted, "2147483648" is not.
    const bool negative = text.startsWith('-');
    const QByteArrayView number = negative ? text.sliced(1) : text;
    if (number.isEmpty() || number.size() > 10)
        return std::nullopt;
    qint64 value = 0;
    for (const char c : number) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (negative)
        value = -value;
    if (value < std::numeric_limits<qint32>::min() || value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(value);
}

QString systemErrorText(int code)
{
    return QString::fromLocal8Bit(std::strerror(code));
}

} // namespace

const QString LearningRecord::FileName = QStringLiteral("Learning.log");

LearningRecord::LearningRecord(QString dir)
    : m_dir(std::move(dir))
{ }

// --- The format ------------------------------------------------------------------------------

QString LearningRecord::codeText(MarkCode code)
{
    for (const CodeName& name : CodeNames) {
        if (name.code == code)
            return QString::fromLatin1(name.name);
    }
    return {};
}

std::optional<MarkCode> LearningRecord::codeOf(QByteArrayView text)
{
    for (const CodeName& name : CodeNames) {
        if (text == QByteArrayView(name.name))
            return name.code;
    }
    return std::nullopt;
}

QByteArray LearningRecord::timeText(const QDateTime& when)
{
    // The time is written in its own offset from UTC, so a mark keeps the clock time and offset it
    // had; timeText always writes "+HH:mm" or "-HH:mm", never "Z".
    const int offset = when.offsetFromUtc();
    const QDateTime local = when.toOffsetFromUtc(offset);
    const QDate date = local.date();
    const QTime time = local.time();
    // The offset is turned into whole minutes, so -19800 seconds gives 330 and the text "-05:30";
    // leftover seconds of an offset are not written.
    const int absOffset = std::abs(offset) / 60;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", date.year(), date.month(),
        date.day(), time.hour(), time.minute(), time.second(), offset < 0 ? '-' : '+', absOffset / 60, absOffset % 60);
    return QByteArray(stamp);
}

QByteArray LearningRecord::formatLine(const Mark& mark)
{
    QByteArray line = timeText(mark.when);
    line += '\t';
    line += QByteArray::number(mark.rowId);
    line += '\t';
    // A code missing from CodeNames writes an empty name, which codeOf matches to nothing, so
    // parseLine later drops that line.
    line += codeText(mark.code).toLatin1();
    line += '\n';
    return line;
}

std::optional<Mark> LearningRecord::parseLine(QByteArrayView line)
{
    // Lines ending in a carriage return and a line feed are read the same as lines ending in a
    // line feed alone.
    if (line.endsWith('\r'))
        line.chop(1);
    const qsizetype firstTab = line.indexOf('\t');
    if (firstTab < 0)
        return std::nullopt;
    const qsizetype secondTab = line.indexOf('\t', firstTab + 1);
    // A line needs exactly two tabs; a third field makes it invalid.
    if (secondTab < 0 || line.indexOf('\t', secondTab + 1) >= 0)
        return std::nullopt;
    const auto when = parseTime(line.first(firstTab));
    const auto rowId = parseRowId(line.sliced(firstTab + 1, secondTab - firstTab - 1));
    const auto code = codeOf(line.sliced(secondTab + 1));
    // A line with any bad part is dropped whole, and parseText goes on with the next line.
    if (!when || !rowId || !code)
        return std::nullopt;
    return Mark { *when, *rowId, *code };
}

std::vector<Mark> LearningRecord::parseText(QByteArrayView text)
{
    std::vector<Mark> marks;
    qsizetype start = 0;
    for (;;) {
        // Only text up to the last line feed is read; flush writes a line break before new lines
        // when the file ends without one, so a torn line never runs into the next.
        const qsizetype end = text.indexOf('\n', start);
        if (end < 0)
            break; // a torn last line, or none
        if (const auto mark = parseLine(text.sliced(start, end - start)))
            marks.push_back(*mark);
        start = end + 1;
    }
    return marks;
}

std::vector<DayMarks> LearningRecord::marksPerDay(
    const std::vector<Mark>& marks, QDate first, QDate last, const std::function<bool(qint32 rowId)>& include)
{
    std::vector<DayMarks> days;
    // A missing or reversed range gives no days at all.
    if (!first.isValid() || !last.isValid() || last < first)
        return days;
    // One entry per day from first to last inclusive, so a day's position is first.daysTo(day).
    for (QDate day = first; day <= last; day = day.addDays(1))
        days.push_back({ day, 0, 0 });
    for (const Mark& mark : marks) {
        // The day is taken in the mark's own stored offset, not in the local time zone.
        const QDate day = mark.when.date();
        if (day < first || day > last || (include && !include(mark.rowId)))
            continue;
        DayMarks& counts = days[size_t(first.daysTo(day))];
        // Both failure codes count as failed, and the other codes count as read.
        if (isFailure(mark.code))
            ++counts.failed;
        else
            ++counts.read;
    }
    return days;
}

std::vector<Mark> LearningRecord::byTime(std::vector<Mark> marks)
{
    // QDateTime compares instants, so marks with different offsets are ordered by real time;
    // stable_sort keeps file order for equal times.
    std::stable_sort(marks.begin(), marks.end(), [](const Mark& a, const Mark& b) { return a.when < b.when; });
    return marks;
}

// --- The record ------------------------------------------------------------------------------

void LearningRecord::load()
{
    // Clearing first means a missing file leaves an empty record with no error, and a file that
    // cannot be opened leaves it empty with m_lastError set.
    clear();
    QFile file(path());
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_lastError = QCoreApplication::translate("LearningRecord", "Cannot read the learning record %1: %2")
                          .arg(path(), file.errorString());
        return;
    }
    // Marks are noted in file order, so each row's last mark is the one latest in the file.
    for (const Mark& mark : parseText(file.readAll()))
        note(mark);
}

void LearningRecord::clear()
{
    m_marks.clear();
    m_counts.clear();
    m_maxRowId = 0;
    // Lines not yet written are dropped too, and the check of the file's end is done again by the
    // next flush.
    m_pending.clear();
    m_endChecked = false;
    m_needsBreak = false;
    m_lastError.clear();
}

bool LearningRecord::append(qint32 rowId, MarkCode code, const QDateTime& when)
{
    // The mark is counted before it is written, so the counts include it even when the write
    // fails; its line stays pending and the next flush tries again.
    const Mark mark { when, rowId, code };
    note(mark);
    m_pending += formatLine(mark);
    return flush();
}

bool LearningRecord::flush()
{
    if (m_pending.isEmpty())
        return true;
    const QByteArray native = QFile::encodeName(path());
    // The record tells about a child: its owner's alone, also a record unpacked or made by an
    // earlier version.
    const int fd = ::open(native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_lastError = QCoreApplication::translate("LearningRecord", "Cannot write the learning record %1: %2")
                          .arg(path(), systemErrorText(errno));
        return false;
    }
    // When the group or others have any permission bit, those bits are removed and the owner's
    // bits kept.
    if (struct stat mode; ::fstat(fd, &mode) == 0 && (mode.st_mode & 077) != 0)
        ::fchmod(fd, mode.st_mode & 0700);
    if (!m_endChecked) {
        // A torn line at the end (the program was killed mid-write) gets its line break first
        // (read access for this one look at the last byte).
        struct stat st;
        char lastByte = '\n';
        // An empty file, a failed fstat or a failed pread all count as a file ending in a line
        // break.
        if (::fstat(fd, &st) == 0 && st.st_size > 0 && ::pread(fd, &lastByte, 1, st.st_size - 1) != 1)
            lastByte = '\n';
        m_needsBreak = lastByte != '\n';
        m_endChecked = true;
    }
    const QByteArray data = m_needsBreak ? '\n' + m_pending : m_pending;
    // One write for all the lines: with O_APPEND they land at the end as a whole.
    ssize_t written;
    // A write cut short by a signal before it wrote anything is tried again.
    do
        written = ::write(fd, data.constData(), size_t(data.size()));
    while (written < 0 && errno == EINTR);
    // errno is kept before close, which may change it.
    const int writeError = errno;
    ::close(fd);
    if (written == data.size()) {
        m_pending.clear();
        m_needsBreak = false;
        m_lastError.clear();
        return true;
    }
    if (written > 0) {
        // A full disk took only the start: the whole lines are in, the torn one is written again.
        const qsizetype done = data.lastIndexOf('\n', written - 1) + 1;
        m_pending = data.mid(done);
        m_needsBreak = written > done;
    }
    // A write of 0 bytes or a short write is reported as a full disk; errno is named only when
    // write failed.
    m_lastError = QCoreApplication::translate("LearningRecord", "Cannot write the learning record %1: %2")
                      .arg(path(),
                          written < 0 ? systemErrorText(writeError)
                                      : QCoreApplication::translate("LearningRecord", "the disk is full"));
    return false;
}

bool LearningRecord::needsPractice(qint32 rowId) const
{
    // A row with no mark at all needs practice, as does one whose last noted mark is a failure.
    const auto counts = m_counts.constFind(rowId);
    return counts == m_counts.cend() || isFailure(counts->lastCode);
}

void LearningRecord::note(const Mark& mark)
{
    m_marks.push_back(mark);
    MarkCounts& counts = m_counts[mark.rowId];
    switch (mark.code) {
    case MarkCode::WordRead:
        ++counts.wordRead;
        break;
    case MarkCode::WordFailed:
        ++counts.wordFailed;
        break;
    case MarkCode::PicRead:
        ++counts.picRead;
        break;
    case MarkCode::PicFailed:
        ++counts.picFailed;
        break;
    }
    // last and lastCode follow the order marks are noted in, which is file order, not necessarily
    // the latest time.
    counts.last = mark.when;
    counts.lastCode = mark.code;
    // m_maxRowId starts at 0 after clear, so negative row ids never lower it.
    m_maxRowId = std::max(m_maxRowId, mark.rowId);
}
