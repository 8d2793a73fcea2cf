// SPDX-License-Identifier: GPL-3.0-or-later
// The collection's bulk work on large lists: removing duplicates from 10,000 and 100,000
// entries of which half are duplicates (goal: 100,000 under 1 s, and ten times the entries
// costing less than fifteen times as much), appending a text file of 100,000 lines (goal:
// under 1 s), and, for comparison, pasting lines into and exporting rows of a large list.
// The peak resident memory of appending a text file of short lines, and of writing the list
// file afterwards as a save does, per appended entry, measured in a child process (goal: the
// peak within twice of what the entries keep). Appending 200 phone photos (12-megapixel JPEGs
// of about 4 MB) as dropping their folder on the editor does, all upright or every other one
// turned by its EXIF orientation: time and peak resident memory, in a child process.
#include "BenchPhotos.h"
#include "BenchSupport.h"
#include "uLogHandler.h"
#include "uPictureFiles.h"
#include "uWordData.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

namespace {

std::unique_ptr<TWordData> NewCollection()
{
    return std::make_unique<TWordData>(CreateWorkDir());
}

// Count entries: Count / 2 words, each twice, the two copies far apart and with the same
// category; every tenth word is Chinese.
void FillWithDuplicates(TWordData& Data, int Count)
{
    TDataTable& Table = Data.DataSet();
    const QString Categories[] = { QStringLiteral("animal"), QString::fromUtf8("水果"), QString() };
    const int Distinct = Count / 2;
    TControlsDisabled Quiet(Table);
    for (int I = 0; I < Count; ++I) {
        const int Word = static_cast<int>((static_cast<qint64>(I) * 7919) % Distinct);
        Table.Append();
        Table.FieldByName(QStringLiteral("Word"))
            .SetAsString(Word % 10 == 0 ? QString::fromUtf8("苹果%1").arg(Word) : QStringLiteral("word %1").arg(Word));
        Table.FieldByName(QStringLiteral("Category")).SetAsString(Categories[Word % 3]);
        Table.Post();
    }
}

// Removes the duplicates, each removal logged to a file as the program does (Logged) or with
// the log off.
void BM_DeleteDuplicates(benchmark::State& State, bool Logged)
{
    const int Count = static_cast<int>(State.range(0));
    const QString LogName = BenchHome() + QStringLiteral("Log.log");
    auto Log = std::make_unique<TLogHandler>();
    if (Logged)
        Log->SetFileName(LogName);
    ReplaceLogHandler(std::move(Log));
    for (auto _ : State) {
        auto Data = NewCollection();
        FillWithDuplicates(*Data, Count);
        QFile::remove(LogName);
        const auto Start = Steady::now();
        const int Deleted = Data->DeleteDuplicates();
        State.SetIterationTime(SecondsSince(Start));
        if (Deleted != Count / 2)
            State.SkipWithError("wrong number of duplicates deleted");
    }
    ReplaceLogHandler(std::make_unique<TLogHandler>());
}
BENCHMARK_CAPTURE(BM_DeleteDuplicates, Logged, true)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_DeleteDuplicates, NoLog, false)
    ->Arg(10000)
    ->Arg(100000)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

void BM_AppendFromTextFile(benchmark::State& State)
{
    const int Lines = static_cast<int>(State.range(0));
    const QString Name = BenchHome() + QStringLiteral("words.txt");
    QByteArray Text;
    for (int I = 0; I < Lines; ++I)
        Text
            += (I % 10 == 0 ? QString::fromUtf8("苹果 %1").arg(I) : QStringLiteral("word %1").arg(I)).toUtf8() + "\r\n";
    QFile File(Name);
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
        State.SkipWithError("cannot write the text file");
    File.close();
    for (auto _ : State) {
        auto Data = NewCollection();
        const auto Start = Steady::now();
        const int Appended = Data->AppendFromTextFile(Name);
        State.SetIterationTime(SecondsSince(Start));
        if (Appended != Lines)
            State.SkipWithError("lines lost");
    }
}
BENCHMARK(BM_AppendFromTextFile)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory now and at its peak so far, in bytes.
long long ResidentBytes()
{
    long long Pages = 0, Resident = 0;
    if (FILE* Statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(Statm, "%lld %lld", &Pages, &Resident) != 2)
            Resident = 0;
        std::fclose(Statm);
    }
    return Resident * sysconf(_SC_PAGESIZE);
}

long long PeakResidentBytes()
{
    rusage Usage {};
    getrusage(RUSAGE_SELF, &Usage);
    return static_cast<long long>(Usage.ru_maxrss) * 1024;
}

// Run as "bench_import --append-child TEXTFILE", the program only appends the file to a new
// collection and writes its list file, and prints the entries appended, the resident memory
// before, after appending, and the peaks after appending and after writing.
// Run as "bench_import --photos-child FOLDER", the program appends the pictures of FOLDER to a
// new collection as a drop of the folder does, and prints the entries appended, the seconds
// it took, the resident memory before and at its peak, and the processor seconds of the whole
// child (user and system; on a loaded machine the truer figure).
int PhotosAsChild(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    try {
        const long long Before = ResidentBytes();
        TWordData Data(CreateWorkDir());
        const auto Start = Steady::now();
        const int Appended = Data.AppendSources(TPictureFiles::Sort({ QFile::decodeName(argv[2]) }));
        const double Seconds = SecondsSince(Start);
        rusage Usage {};
        getrusage(RUSAGE_SELF, &Usage);
        const double Processor = double(Usage.ru_utime.tv_sec + Usage.ru_stime.tv_sec)
            + double(Usage.ru_utime.tv_usec + Usage.ru_stime.tv_usec) / 1e6;
        std::printf("%d %.6f %lld %lld %.6f\n", Appended, Seconds, Before, PeakResidentBytes(), Processor);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}

int AppendAsChild(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--photos-child") == 0)
        return PhotosAsChild(argc, argv);
    if (argc != 3 || std::strcmp(argv[1], "--append-child") != 0)
        return -1;
    try {
        const long long Before = ResidentBytes();
        TWordData Data(CreateWorkDir());
        const int Appended = Data.AppendFromTextFile(QFile::decodeName(argv[2]));
        const long long Kept = ResidentBytes();
        const long long AppendPeak = PeakResidentBytes();
        Data.WriteListFile();
        std::printf("%d %lld %lld %lld %lld\n", Appended, Before, Kept, AppendPeak, PeakResidentBytes());
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}

// Appends a text file of one-letter lines (two bytes a line) in a child process: the peak
// resident memory per appended entry, against what the entries keep once appended.
void BM_AppendPeakMemory(benchmark::State& State)
{
    const int Lines = static_cast<int>(State.range(0));
    const QString Name = BenchHome() + QStringLiteral("letters.txt");
    QByteArray Text(qsizetype(Lines) * 2, '\n');
    for (int I = 0; I < Lines; ++I)
        Text[qsizetype(I) * 2] = char('a' + I % 26);
    QFile File(Name);
    if (!File.open(QIODevice::WriteOnly) || File.write(Text) != Text.size())
        State.SkipWithError("cannot write the text file");
    File.close();
    for (auto _ : State) {
        QProcess Child;
        const auto Start = Steady::now();
        Child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--append-child"), Name });
        const bool Done
            = Child.waitForFinished(-1) && Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0;
        State.SetIterationTime(SecondsSince(Start));
        const QList<QByteArray> Figures = Child.readAllStandardOutput().simplified().split(' ');
        if (!Done || Figures.size() != 5 || Figures[0].toInt() != Lines) {
            State.SkipWithError("the appending child failed");
            break;
        }
        const double Before = Figures[1].toDouble();
        const double Entries = Lines;
        State.counters["KeptPerEntry"] = (Figures[2].toDouble() - Before) / Entries;
        State.counters["PeakPerEntry"] = (Figures[3].toDouble() - Before) / Entries;
        State.counters["SavePeakPerEntry"] = (Figures[4].toDouble() - Before) / Entries;
        State.counters["PeakMB"] = Figures[4].toDouble() / 1e6;
    }
}
BENCHMARK(BM_AppendPeakMemory)
    ->Arg(100000)
    ->Arg(5000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const TBenchSteps Steps(AppendAsChild);

// A folder of Count phone photos of about 4 MB (a 12-megapixel JPEG and random bytes after its
// end, each file distinct), every other one turned by EXIF when Turned; made once per run.
QString PhotoFolder(int Count, bool Turned)
{
    const QString Folder = BenchHome() + (Turned ? QStringLiteral("turned/") : QStringLiteral("upright/"));
    if (QDir(Folder).exists())
        return Folder;
    QDir().mkpath(Folder);
    const QByteArray Jpegs[] = { PhoneJpeg(0, false, 90), PhoneJpeg(1, Turned, 90) };
    QRandomGenerator Generator(20261213);
    for (int I = 0; I < Count; ++I) {
        const QByteArray& Jpeg = Jpegs[I % 2];
        QByteArray Tail(std::max<qsizetype>(64, 4'000'000 - Jpeg.size()) / 4 * 4, '\0');
        Generator.fillRange(reinterpret_cast<quint32*>(Tail.data()), Tail.size() / 4);
        QFile File(Folder + QStringLiteral("IMG_%1.jpg").arg(I, 4, 10, QLatin1Char('0')));
        if (!File.open(QIODevice::WriteOnly) || File.write(Jpeg) != Jpeg.size() || File.write(Tail) != Tail.size())
            return {};
    }
    return Folder;
}

// Appends 200 phone photos in a child process: the time, the peak resident memory, and what
// the photos take on disk.
void BM_AppendPhotos(benchmark::State& State, bool Turned)
{
    const int Count = static_cast<int>(State.range(0));
    const QString Folder = PhotoFolder(Count, Turned);
    if (Folder.isEmpty()) {
        State.SkipWithError("cannot write the photos");
        return;
    }
    for (auto _ : State) {
        QProcess Child;
        Child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--photos-child"), Folder });
        const bool Done
            = Child.waitForFinished(-1) && Child.exitStatus() == QProcess::NormalExit && Child.exitCode() == 0;
        const QList<QByteArray> Figures = Child.readAllStandardOutput().simplified().split(' ');
        if (!Done || Figures.size() != 5 || Figures[0].toInt() != Count) {
            State.SkipWithError("the appending child failed");
            break;
        }
        State.SetIterationTime(Figures[1].toDouble());
        State.counters["PerPhotoMs"] = Figures[1].toDouble() * 1000 / Count;
        State.counters["ProcessorS"] = Figures[4].toDouble();
        State.counters["PeakMB"] = Figures[3].toDouble() / 1e6;
        State.counters["PeakAboveStartMB"] = (Figures[3].toDouble() - Figures[2].toDouble()) / 1e6;
    }
    State.counters["FolderMB"] = double(FolderSize(Folder)) / 1e6;
}
BENCHMARK_CAPTURE(BM_AppendPhotos, Upright, false)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_AppendPhotos, HalfTurned, true)
    ->Arg(200)
    ->UseManualTime()
    ->Iterations(2)
    ->Unit(benchmark::kMillisecond);

// Pasting 1,000 lines into the middle of a list of 100,000 entries.
void BM_PasteIntoLargeList(benchmark::State& State)
{
    QStringList Lines;
    for (int I = 0; I < 1000; ++I)
        Lines << QStringLiteral("pasted %1").arg(I);
    for (auto _ : State) {
        auto Data = NewCollection();
        FillWithDuplicates(*Data, 100000);
        Data->DataSet().SetRecNo(50000);
        const auto Start = Steady::now();
        Data->InsertLines(Lines);
        State.SetIterationTime(SecondsSince(Start));
    }
}
BENCHMARK(BM_PasteIntoLargeList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Exporting every other entry of a list of 100,000 as a word archive.
void BM_ExportRows(benchmark::State& State)
{
    auto Data = NewCollection();
    FillWithDuplicates(*Data, 100000);
    QList<qint32> RowIDs;
    for (qint32 RowID = 2; RowID < 100002; RowID += 2)
        RowIDs << RowID;
    const QString Name = BenchHome() + QStringLiteral("Export.tlo");
    for (auto _ : State) {
        const auto Start = Steady::now();
        Data->ExportRowsTo(Name, RowIDs);
        State.SetIterationTime(SecondsSince(Start));
    }
}
BENCHMARK(BM_ExportRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
