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
#include "LogHandler.h"
#include "PictureFiles.h"
#include "WordList.h"
#include "WorkFolders.h"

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

std::unique_ptr<WordList> newCollection()
{
    return std::make_unique<WordList>(createWorkDir());
}

// count entries: count / 2 words, each twice, the two copies far apart and with the same
// category; every tenth word is Chinese.
void fillWithDuplicates(WordList& data, int count)
{
    DataTable& table = data.dataSet();
    const QString categories[] = { QStringLiteral("animal"), QString::fromUtf8("水果"), QString() };
    const int distinct = count / 2;
    ControlsDisabled quiet(table);
    for (int i = 0; i < count; ++i) {
        const int word = static_cast<int>((static_cast<qint64>(i) * 7919) % distinct);
        table.append();
        table.fieldByName(QStringLiteral("Word"))
            .setAsString(word % 10 == 0 ? QString::fromUtf8("苹果%1").arg(word) : QStringLiteral("word %1").arg(word));
        table.fieldByName(QStringLiteral("Category")).setAsString(categories[word % 3]);
        table.post();
    }
}

// Removes the duplicates, each removal logged to a file as the program does (logged) or with
// the log off.
void BM_DeleteDuplicates(benchmark::State& state, bool logged)
{
    const int count = static_cast<int>(state.range(0));
    const QString logName = benchHome() + QStringLiteral("Log.log");
    auto log = std::make_unique<LogHandler>();
    if (logged)
        log->setFileName(logName);
    replaceLogHandler(std::move(log));
    for (auto _ : state) {
        auto data = newCollection();
        fillWithDuplicates(*data, count);
        QFile::remove(logName);
        const auto start = Steady::now();
        const int deleted = data->deleteDuplicates();
        state.SetIterationTime(secondsSince(start));
        if (deleted != count / 2)
            state.SkipWithError("wrong number of duplicates deleted");
    }
    replaceLogHandler(std::make_unique<LogHandler>());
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

void BM_AppendFromTextFile(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const QString name = benchHome() + QStringLiteral("words.txt");
    QByteArray text;
    for (int i = 0; i < lines; ++i)
        text
            += (i % 10 == 0 ? QString::fromUtf8("苹果 %1").arg(i) : QStringLiteral("word %1").arg(i)).toUtf8() + "\r\n";
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        state.SkipWithError("cannot write the text file");
    file.close();
    for (auto _ : state) {
        auto data = newCollection();
        const auto start = Steady::now();
        const int appended = data->appendFromTextFile(name);
        state.SetIterationTime(secondsSince(start));
        if (appended != lines)
            state.SkipWithError("lines lost");
    }
}
BENCHMARK(BM_AppendFromTextFile)->Arg(100000)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Resident memory now and at its peak so far, in bytes.
long long residentBytes()
{
    long long pages = 0, resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(statm);
    }
    return resident * sysconf(_SC_PAGESIZE);
}

long long peakResidentBytes()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// Run as "bench_import --append-child TEXTFILE", the program only appends the file to a new
// collection and writes its list file, and prints the entries appended, the resident memory
// before, after appending, and the peaks after appending and after writing.
// Run as "bench_import --photos-child FOLDER", the program appends the pictures of FOLDER to a
// new collection as a drop of the folder does, and prints the entries appended, the seconds
// it took, the resident memory before and at its peak, and the processor seconds of the whole
// child (user and system; on a loaded machine the truer figure).
int photosAsChild(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    try {
        const long long before = residentBytes();
        WordList data(createWorkDir());
        const auto start = Steady::now();
        const int appended = data.appendSources(PictureFiles::sort({ QFile::decodeName(argv[2]) }));
        const double seconds = secondsSince(start);
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        const double processor = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
            + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        std::printf("%d %.6f %lld %lld %.6f\n", appended, seconds, before, peakResidentBytes(), processor);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

int appendAsChild(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--photos-child") == 0)
        return photosAsChild(argc, argv);
    if (argc != 3 || std::strcmp(argv[1], "--append-child") != 0)
        return -1;
    try {
        const long long before = residentBytes();
        WordList data(createWorkDir());
        const int appended = data.appendFromTextFile(QFile::decodeName(argv[2]));
        const long long kept = residentBytes();
        const long long appendPeak = peakResidentBytes();
        data.writeListFile();
        std::printf("%d %lld %lld %lld %lld\n", appended, before, kept, appendPeak, peakResidentBytes());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Appends a text file of one-letter lines (two bytes a line) in a child process: the peak
// resident memory per appended entry, against what the entries keep once appended.
void BM_AppendPeakMemory(benchmark::State& state)
{
    const int lines = static_cast<int>(state.range(0));
    const QString name = benchHome() + QStringLiteral("letters.txt");
    QByteArray text(qsizetype(lines) * 2, '\n');
    for (int i = 0; i < lines; ++i)
        text[qsizetype(i) * 2] = char('a' + i % 26);
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        state.SkipWithError("cannot write the text file");
    file.close();
    for (auto _ : state) {
        QProcess child;
        const auto start = Steady::now();
        child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--append-child"), name });
        const bool done
            = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        state.SetIterationTime(secondsSince(start));
        const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
        if (!done || figures.size() != 5 || figures[0].toInt() != lines) {
            state.SkipWithError("the appending child failed");
            break;
        }
        const double before = figures[1].toDouble();
        const double entries = lines;
        state.counters["KeptPerEntry"] = (figures[2].toDouble() - before) / entries;
        state.counters["PeakPerEntry"] = (figures[3].toDouble() - before) / entries;
        state.counters["SavePeakPerEntry"] = (figures[4].toDouble() - before) / entries;
        state.counters["PeakMB"] = figures[4].toDouble() / 1e6;
    }
}
BENCHMARK(BM_AppendPeakMemory)
    ->Arg(100000)
    ->Arg(5000000)
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

const BenchSteps Steps(appendAsChild);

// A folder of count phone photos of about 4 MB (a 12-megapixel JPEG and random bytes after its
// end, each file distinct), every other one turned by EXIF when turned; made once per run.
QString photoFolder(int count, bool turned)
{
    const QString folder = benchHome() + (turned ? QStringLiteral("turned/") : QStringLiteral("upright/"));
    if (QDir(folder).exists())
        return folder;
    QDir().mkpath(folder);
    const QByteArray jpegs[] = { phoneJpeg(0, false, 90), phoneJpeg(1, turned, 90) };
    QRandomGenerator generator(20261213);
    for (int i = 0; i < count; ++i) {
        const QByteArray& jpeg = jpegs[i % 2];
        QByteArray tail(std::max<qsizetype>(64, 4'000'000 - jpeg.size()) / 4 * 4, '\0');
        generator.fillRange(reinterpret_cast<quint32*>(tail.data()), tail.size() / 4);
        QFile file(folder + QStringLiteral("IMG_%1.jpg").arg(i, 4, 10, QLatin1Char('0')));
        if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || file.write(tail) != tail.size())
            return {};
    }
    return folder;
}

// Appends 200 phone photos in a child process: the time, the peak resident memory, and what
// the photos take on disk.
void BM_AppendPhotos(benchmark::State& state, bool turned)
{
    const int count = static_cast<int>(state.range(0));
    const QString folder = photoFolder(count, turned);
    if (folder.isEmpty()) {
        state.SkipWithError("cannot write the photos");
        return;
    }
    for (auto _ : state) {
        QProcess child;
        child.start(QStringLiteral("/proc/self/exe"), { QStringLiteral("--photos-child"), folder });
        const bool done
            = child.waitForFinished(-1) && child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
        const QList<QByteArray> figures = child.readAllStandardOutput().simplified().split(' ');
        if (!done || figures.size() != 5 || figures[0].toInt() != count) {
            state.SkipWithError("the appending child failed");
            break;
        }
        state.SetIterationTime(figures[1].toDouble());
        state.counters["PerPhotoMs"] = figures[1].toDouble() * 1000 / count;
        state.counters["ProcessorS"] = figures[4].toDouble();
        state.counters["PeakMB"] = figures[3].toDouble() / 1e6;
        state.counters["PeakAboveStartMB"] = (figures[3].toDouble() - figures[2].toDouble()) / 1e6;
    }
    state.counters["FolderMB"] = double(folderSize(folder)) / 1e6;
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
void BM_PasteIntoLargeList(benchmark::State& state)
{
    QStringList lines;
    for (int i = 0; i < 1000; ++i)
        lines << QStringLiteral("pasted %1").arg(i);
    for (auto _ : state) {
        auto data = newCollection();
        fillWithDuplicates(*data, 100000);
        data->dataSet().setRecNo(50000);
        const auto start = Steady::now();
        data->insertLines(lines);
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_PasteIntoLargeList)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// Exporting every other entry of a list of 100,000 as a word archive.
void BM_ExportRows(benchmark::State& state)
{
    auto data = newCollection();
    fillWithDuplicates(*data, 100000);
    QList<qint32> rowIds;
    for (qint32 rowId = 2; rowId < 100002; rowId += 2)
        rowIds << rowId;
    const QString name = benchHome() + QStringLiteral("Export.tlo");
    for (auto _ : state) {
        const auto start = Steady::now();
        data->exportRowsTo(name, rowIds);
        state.SetIterationTime(secondsSince(start));
    }
}
BENCHMARK(BM_ExportRows)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace
