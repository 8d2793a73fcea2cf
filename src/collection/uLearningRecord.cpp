// SPDX-License-Identifier: GPL-3.0-or-later
#include "uLearningRecord.h"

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

struct TCodeName
{
    TMarkCode Code;
    const char* Name;
};

// CodeText and CodeOf both search this table, so each status word is written and read through the
// same entry.
constexpr TCodeName CodeNames[] = {
    { TMarkCode::WordRead, "AbleToReadWord" },
    { TMarkCode::WordFailed, "FailToReadWord" },
    { TMarkCode::PicRead, "AbleToReadPic" },
    { TMarkCode::PicFailed, "FailToReadPic" },
};

// A run of Count decimal digits at Text[At]; -1 when any is not a digit.
int Digits(QByteArrayView Text, qsizetype At, int Count)
{
    // Digits are read most significant first: "07" gives 0*10+7 = 7.
    int Value = 0;
    for (int I = 0; I < Count; ++I) {
        const char C = Text.at(At + I);
        if (C < '0' || C > '9')
            return -1;
        Value = Value * 10 + (C - '0');
    }
    return Value;
}

// "yyyy-MM-ddTHH:mm:ss" followed by "Z" or "+HH:mm" / "-HH:mm": the form FormatLine writes.
std::optional<QDateTime> ParseTime(QByteArrayView Text)
{
    // Only two lengths are accepted: 19 characters of date and time plus "Z" gives 20, and plus
    // "+HH:mm" gives 25.
    if (Text.size() != 20 && Text.size() != 25)
        return std::nullopt;
    if (Text.at(4) != '-' || Text.at(7) != '-' || Text.at(10) != 'T' || Text.at(13) != ':' || Text.at(16) != ':')
        return std::nullopt;
    // A -1 from Digits in month, day, hour, minute or second fails the validity check below.
    const QDate Date(Digits(Text, 0, 4), Digits(Text, 5, 2), Digits(Text, 8, 2));
    const int Hour = Digits(Text, 11, 2);
    const int Minute = Digits(Text, 14, 2);
    const int Second = Digits(Text, 17, 2);
    if (!Date.isValid() || !QTime::isValid(Hour, Minute, Second))
        return std::nullopt;
    int Offset = 0;
    if (Text.size() == 20) {
        if (Text.at(19) != 'Z')
            return std::nullopt;
    } else {
        const char Sign = Text.at(19);
        const int OffsetHours = Digits(Text, 20, 2);
        const int OffsetMinutes = Digits(Text, 23, 2);
        if ((Sign != '+' && Sign != '-') || Text.at(22) != ':' || OffsetHours < 0 || OffsetHours > 14
            || OffsetMinutes < 0 || OffsetMinutes > 59)
            return std::nullopt;
        // Offset is in seconds east of UTC: "+05:30" gives 5*3600+30*60 = 19800, and "-05:30"
        // gives -19800.
        Offset = (OffsetHours * 3600 + OffsetMinutes * 60) * (Sign == '-' ? -1 : 1);
    }
    return QDateTime(Date, QTime(Hour, Minute, Second), Qt::OffsetFromUTC, Offset);
}

// A decimal RowID that fits 32 bits, an optional minus sign first.
std::optional<qint32> ParseRowID(QByteArrayView Text)
{
    const bool Negative = Text.startsWith('-');
    const QByteArrayView Number = Negative ? Text.sliced(1) : Text;
    // At most ten digits keep the qint64 sum free of overflow; "-" alone and a leading "+" give
    // nothing.
    if (Number.isEmpty() || Number.size() > 10)
        return std::nullopt;
    qint64 Value = 0;
    for (const char C : Number) {
        if (C < '0' || C > '9')
            return std::nullopt;
        Value = Value * 10 + (C - '0');
    }
    if (Negative)
        Value = -Value;
    // "-2147483648" passes, while "2147483648" is rejected here.
    if (Value < std::numeric_limits<qint32>::min() || Value > std::numeric_limits<qint32>::max())
        return std::nullopt;
    return qint32(Value);
}

QString SystemErrorText(int Code)
{
    return QString::fromLocal8Bit(std::strerror(Code));
}

} // namespace

const QString TLearningRecord::FileName = QStringLiteral("Learning.log");

TLearningRecord::TLearningRecord(QString Dir)
    : FDir(std::move(Dir))
{ }

// --- The format ------------------------------------------------------------------------------

QString TLearningRecord::CodeText(TMarkCode Code)
{
    // A code missing from the table gives an empty word, and CodeOf cannot read such a line back.
    for (const TCodeName& Name : CodeNames) {
        if (Name.Code == Code)
            return QString::fromLatin1(Name.Name);
    }
    return {};
}

std::optional<TMarkCode> TLearningRecord::CodeOf(QByteArrayView Text)
{
    for (const TCodeName& Name : CodeNames) {
        if (Text == QByteArrayView(Name.Name))
            return Name.Code;
    }
    return std::nullopt;
}

QByteArray TLearningRecord::TimeText(const QDateTime& When)
{
    // The time is written in When's own offset, so the stamp shows the wall-clock time the mark
    // was given in.
    const int Offset = When.offsetFromUtc();
    const QDateTime Local = When.toOffsetFromUtc(Offset);
    const QDate Date = Local.date();
    const QTime Time = Local.time();
    // The offset is turned into minutes: 19800 seconds gives 330, written as "+05:30". A zero
    // offset is written "+00:00", never "Z", though ParseTime accepts both.
    const int AbsOffset = std::abs(Offset) / 60;
    char Stamp[40];
    std::snprintf(Stamp, sizeof Stamp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", Date.year(), Date.month(),
        Date.day(), Time.hour(), Time.minute(), Time.second(), Offset < 0 ? '-' : '+', AbsOffset / 60, AbsOffset % 60);
    return QByteArray(Stamp);
}

QByteArray TLearningRecord::FormatLine(const TMark& Mark)
{
    QByteArray Line = TimeText(Mark.When);
    Line += '\t';
    Line += QByteArray::number(Mark.RowID);
    Line += '\t';
    Line += CodeText(Mark.Code).toLatin1();
    Line += '\n';
    return Line;
}

std::optional<TMark> TLearningRecord::ParseLine(QByteArrayView Line)
{
    if (Line.endsWith('\r'))
        Line.chop(1);
    const qsizetype FirstTab = Line.indexOf('\t');
    if (FirstTab < 0)
        return std::nullopt;
    const qsizetype SecondTab = Line.indexOf('\t', FirstTab + 1);
    // Exactly two tabs are required; a third tab makes the line no mark.
    if (SecondTab < 0 || Line.indexOf('\t', SecondTab + 1) >= 0)
        return std::nullopt;
    const auto When = ParseTime(Line.first(FirstTab));
    const auto RowID = ParseRowID(Line.sliced(FirstTab + 1, SecondTab - FirstTab - 1));
    const auto Code = CodeOf(Line.sliced(SecondTab + 1));
    // A line counts only when all three fields parse.
    if (!When || !RowID || !Code)
        return std::nullopt;
    return TMark { *When, *RowID, *Code };
}

std::vector<TMark> TLearningRecord::ParseText(QByteArrayView Text)
{
    std::vector<TMark> Marks;
    qsizetype Start = 0;
    for (;;) {
        // Only text ended by '\n' counts: in "A\nB", B is dropped.
        const qsizetype End = Text.indexOf('\n', Start);
        if (End < 0)
            break; // a torn last line, or none
        if (const auto Mark = ParseLine(Text.sliced(Start, End - Start)))
            Marks.push_back(*Mark);
        Start = End + 1;
    }
    return Marks;
}

std::vector<TDayMarks> TLearningRecord::MarksPerDay(
    const std::vector<TMark>& Marks, QDate First, QDate Last, const std::function<bool(qint32 RowID)>& Include)
{
    std::vector<TDayMarks> Days;
    // An invalid or reversed range gives no days at all.
    if (!First.isValid() || !Last.isValid() || Last < First)
        return Days;
    for (QDate Day = First; Day <= Last; Day = Day.addDays(1))
        Days.push_back({ Day, 0, 0 });
    for (const TMark& Mark : Marks) {
        const QDate Day = Mark.When.date();
        if (Day < First || Day > Last || (Include && !Include(Mark.RowID)))
            continue;
        // The index is the distance from First: with First on a Monday, a Wednesday mark goes to
        // Days[2]. The day comes from the mark's own offset.
        TDayMarks& Counts = Days[size_t(First.daysTo(Day))];
        if (IsFailure(Mark.Code))
            ++Counts.Failed;
        else
            ++Counts.Read;
    }
    return Days;
}

std::vector<TMark> TLearningRecord::ByTime(std::vector<TMark> Marks)
{
    // Comparing QDateTime values compares instants, so marks given under different offsets still
    // sort correctly.
    std::stable_sort(Marks.begin(), Marks.end(), [](const TMark& A, const TMark& B) { return A.When < B.When; });
    return Marks;
}

// --- The record ------------------------------------------------------------------------------

void TLearningRecord::Load()
{
    // Clearing first also drops pending lines and the end check, so a failed read leaves an empty
    // record that will look at the file's end again.
    Clear();
    QFile File(Path());
    if (!File.exists())
        return;
    if (!File.open(QIODevice::ReadOnly)) {
        FLastError = QCoreApplication::translate("TLearningRecord", "Cannot read the learning record %1: %2")
                         .arg(Path(), File.errorString());
        return;
    }
    for (const TMark& Mark : ParseText(File.readAll()))
        Note(Mark);
}

void TLearningRecord::Clear()
{
    FMarks.clear();
    FCounts.clear();
    FMaxRowID = 0;
    FPending.clear();
    FEndChecked = false;
    FNeedsBreak = false;
    FLastError.clear();
}

bool TLearningRecord::Append(qint32 RowID, TMarkCode Code, const QDateTime& When)
{
    const TMark Mark { When, RowID, Code };
    // The mark enters memory before the write, so Marks and Counts hold it even when the write
    // fails.
    Note(Mark);
    FPending += FormatLine(Mark);
    return Flush();
}

bool TLearningRecord::Flush()
{
    if (FPending.isEmpty())
        return true;
    const QByteArray Native = QFile::encodeName(Path());
    // The record tells about a child: its owner's alone, also a record unpacked or made by an
    // earlier version.
    const int Fd = ::open(Native.constData(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (Fd < 0) {
        FLastError = QCoreApplication::translate("TLearningRecord", "Cannot write the learning record %1: %2")
                         .arg(Path(), SystemErrorText(errno));
        return false;
    }
    // An existing file with group or other permission bits has them removed; O_CREAT's 0600 covers
    // only a new file.
    if (struct stat Mode; ::fstat(Fd, &Mode) == 0 && (Mode.st_mode & 077) != 0)
        ::fchmod(Fd, Mode.st_mode & 0700);
    if (!FEndChecked) {
        // A torn line at the end (the program was killed mid-write) gets its line break first
        // (read access for this one look at the last byte).
        struct stat St;
        char LastByte = '\n';
        // An empty file, or a failing fstat or pread, keeps the '\n' default, so no extra break is
        // written.
        if (::fstat(Fd, &St) == 0 && St.st_size > 0 && ::pread(Fd, &LastByte, 1, St.st_size - 1) != 1)
            LastByte = '\n';
        FNeedsBreak = LastByte != '\n';
        // The end is examined once until the next Clear or Load; after that FNeedsBreak is kept up
        // to date by the write results below.
        FEndChecked = true;
    }
    const QByteArray Data = FNeedsBreak ? '\n' + FPending : FPending;
    // One write for all the lines: with O_APPEND they land at the end as a whole.
    ssize_t Written;
    do
        Written = ::write(Fd, Data.constData(), size_t(Data.size()));
    while (Written < 0 && errno == EINTR);
    // errno is saved before close, which may change it.
    const int WriteError = errno;
    ::close(Fd);
    if (Written == Data.size()) {
        FPending.clear();
        FNeedsBreak = false;
        FLastError.clear();
        return true;
    }
    if (Written > 0) {
        // A full disk took only the start: the whole lines are in, the torn one is written again.
        const qsizetype Done = Data.lastIndexOf('\n', Written - 1) + 1;
        FPending = Data.mid(Done);
        FNeedsBreak = Written > Done;
    }
    // Written of 0 keeps every pending line and is reported as a full disk.
    FLastError = QCoreApplication::translate("TLearningRecord", "Cannot write the learning record %1: %2")
                     .arg(Path(),
                         Written < 0 ? SystemErrorText(WriteError)
                                     : QCoreApplication::translate("TLearningRecord", "the disk is full"));
    return false;
}

bool TLearningRecord::NeedsPractice(qint32 RowID) const
{
    const auto Counts = FCounts.constFind(RowID);
    // An entry that was never marked needs practice.
    return Counts == FCounts.cend() || IsFailure(Counts->LastCode);
}

void TLearningRecord::Note(const TMark& Mark)
{
    FMarks.push_back(Mark);
    // operator[] creates zeroed counts for a RowID seen for the first time.
    TMarkCounts& Counts = FCounts[Mark.RowID];
    switch (Mark.Code) {
    case TMarkCode::WordRead:
        ++Counts.WordRead;
        break;
    case TMarkCode::WordFailed:
        ++Counts.WordFailed;
        break;
    case TMarkCode::PicRead:
        ++Counts.PicRead;
        break;
    case TMarkCode::PicFailed:
        ++Counts.PicFailed;
        break;
    }
    // Last is the mark noted last in the file's order, which need not be the latest time.
    Counts.Last = Mark.When;
    Counts.LastCode = Mark.Code;
    // FMaxRowID starts at 0, so negative RowIDs never raise it.
    FMaxRowID = std::max(FMaxRowID, Mark.RowID);
}
