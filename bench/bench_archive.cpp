// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and opening a large word list, beside Info-ZIP's zip and unzip on the same folder and
// archive, and the peak memory of opening it in a child process.
//
// The list is made here: 5,000 entries, 2,000 pictures of about 30 KB, 1,000 clips of about
// 100 KB, and the settings and grid files. Saving writes the encrypted list file and packs the
// working folder; opening unpacks it, decrypts the list file and loads the table. The archive
// alone (pack, unpack) is timed too.
//
// BM_SaveOpen_1000Photos does the same at the scale of a family's photos: 5,000 entries, 1,000
// of them with a 12-megapixel JPEG of about 3.9 MB (3.9 GB in all, below the 4 GiB an archive
// may declare), saved against "zip -q -r -0" of the same folder (the photos are stored, not
// compressed) and opened against "unzip -q" of the same archive. It makes its list when it runs,
// and removes every file of it when it ends, also when a signal stops the program.
//
// BM_AddWordSave_Photos/75 and /1000 add a word to a list of 75 or 1,000 such photos (0.29 or
// 3.9 GB) and save it, as "tumbalo-words append" does: a child process opens the list for
// writing, adds one entry and writes it back with its backup; timed from outside, with the
// child's peak memory, against "cp" of the same archive and "sync" of the copy (its fsync), in
// turns in the same run.
//
// Run: bench_archive [Google Benchmark flags], e.g. --benchmark_filter=1000Photos for the photos
// alone. The summary at the end gives the seconds, the ratios to zip and unzip and the peak
// memory against the archive's size.

#include "BenchPhotos.h"
#include "BenchSupport.h"
#include "WordArchive.h"
#include "WordList.h"
#include "WorkFolders.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <signal.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int PictureCount = 2000;
constexpr int ClipCount = 1000;
constexpr int RowCount = 5000;

struct BenchFolders
{
    QString work; // the working folder
    QString archive; // made by packFolder
    QString zipArchive;
    QString out;
    std::unique_ptr<WordList> list; // the list on Work
    std::unique_ptr<WordList> opened; // a second collection that opens the archive
};

// The small list, made by the first benchmark that needs it.
std::unique_ptr<BenchFolders> SmallList;
BenchFolders& folders();
// Seconds of each timed run, by benchmark name.
std::map<std::string, std::vector<double>> Seconds;

QByteArray randomBytes(qsizetype size, QRandomGenerator& generator)
{
    QByteArray bytes(size, Qt::Uninitialized);
    generator.fillRange(reinterpret_cast<quint32*>(bytes.data()), size / 4);
    return bytes;
}

void writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The list's entries, and its pictures and clips as files named after their rowIds (entries
// are numbered from 2).
void makeList(WordList& list)
{
    QRandomGenerator generator(20240601);
    const QString work = list.dataDir();
    DataTable& table = list.dataSet();
    {
        ControlsDisabled quiet(table);
        for (int i = 0; i < RowCount; ++i) {
            table.append();
            table.fieldByName("Word").setAsString(QStringLiteral("word %1 字词").arg(i));
            table.fieldByName("BackColor").setAsInteger(int(generator.bounded(0x1000000)));
            table.fieldByName("Category").setAsString(QStringLiteral("category %1").arg(i % 17));
            table.post();
        }
    }
    for (int i = 0; i < PictureCount; ++i) {
        const QByteArray header("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
        writeFile(work + QStringLiteral("Photo%1.ADO").arg(i + 2),
            header + randomBytes(28 * 1024 + generator.bounded(4096), generator));
    }
    for (int i = 0; i < ClipCount; ++i) {
        writeFile(work + QStringLiteral("Audio%1.ADO").arg(i * 5 + 2),
            QByteArray("RIFF") + randomBytes(96 * 1024 + generator.bounded(8192), generator)
                + QByteArray("EXT=.wav\0\0", 10));
    }
    writeFile(work + "Tumbalo.ini", "[Tumbalo]\r\nInterval=2000\r\nFirstWord=apple\r\nFullScreen=1\r\n");
    writeFile(work + "Grid.ini", QByteArray("[Grid]\r\nColumn=Word,120,1\r\n").repeated(20));
    writeFile(work + "Grid.Flt", "Word contains a\r\n");
}

void recreateFolder(const QString& path)
{
    QDir(path).removeRecursively();
    QDir().mkpath(path);
}

std::string quoted(const QString& path)
{
    return QStringLiteral("'%1'").arg(path).toStdString();
}

void runShell(const std::string& command)
{
    if (std::system(command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", command.c_str());
        std::exit(1);
    }
}

// Times the body into Seconds, for the summary, and gives its seconds. The disk first catches
// up with earlier writes, so that no run pays for the one before it.
template <typename Body> double timedSeconds(const char* name, Body body)
{
    sync();
    QElapsedTimer timer;
    timer.start();
    body();
    const double elapsed = timer.nsecsElapsed() / 1e9;
    Seconds[name].push_back(elapsed);
    return elapsed;
}

// Times the body of one iteration, as its time and into Seconds.
template <typename Body> void timed(benchmark::State& state, const char* name, Body body)
{
    state.SetIterationTime(timedSeconds(name, body));
}

void BM_PackFolder(benchmark::State& state)
{
    for (auto _ : state)
        timed(state, "pack", [] { WordArchive::packFolder(folders().work, folders().archive); });
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

void BM_ZipPack(benchmark::State& state)
{
    for (auto _ : state) {
        QFile::remove(folders().zipArchive);
        timed(state, "zip",
            [] { runShell("cd " + quoted(folders().work) + " && zip -q -r " + quoted(folders().zipArchive) + " ."); });
    }
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

void BM_UnpackArchive(benchmark::State& state)
{
    for (auto _ : state) {
        recreateFolder(folders().out);
        timed(state, "unpack", [] { WordArchive::unpackArchive(folders().archive, folders().out); });
    }
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

void BM_SaveList(benchmark::State& state)
{
    for (auto _ : state) {
        folders().list->setModified(true);
        timed(state, "save", [] { folders().list->saveToFile(folders().archive); });
    }
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

// The ".~lo" backup a save makes first: a second link renamed over the old backup.
void BM_BackUp(benchmark::State& state)
{
    const QString backup = benchHome() + "Words.~lo";
    for (auto _ : state)
        timed(state, "backup", [&] { WordArchive::backUpArchive(folders().archive, backup); });
}

// The same backup as a removal and a full copy, with the moment between them that has none.
void BM_BackUpByCopy(benchmark::State& state)
{
    const QString backup = benchHome() + "Words.~lo";
    for (auto _ : state) {
        timed(state, "backup by copy", [&] {
            QFile::remove(backup);
            QFile::copy(folders().archive, backup);
        });
    }
}

void BM_OpenList(benchmark::State& state)
{
    for (auto _ : state) {
        folders().opened->openFile(QString()); // empties it, outside the timing
        // Opened to be read: the list collection writes the same archive in the other runs.
        timed(state, "open", [] { folders().opened->openFile(folders().archive, WordList::ListAccess::Read); });
        if (folders().opened->dataSet().recordCount() != RowCount) {
            std::fprintf(stderr, "the opened list has %d entries\n", folders().opened->dataSet().recordCount());
            std::exit(1);
        }
    }
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

void BM_Unzip(benchmark::State& state)
{
    for (auto _ : state) {
        recreateFolder(folders().out);
        timed(
            state, "unzip", [] { runShell("unzip -q " + quoted(folders().archive) + " -d " + quoted(folders().out)); });
    }
    state.SetBytesProcessed(state.iterations() * folderSize(folders().work));
}

// Opens the list in a child process (this program started again, on a fresh collection) and
// gives the child's peak resident memory in bytes.
long long childOpenPeakMemory()
{
    const QByteArray archive = QFile::encodeName(folders().archive);
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "bench_archive", "--open-child", archive.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the opening child failed\n");
        std::exit(1);
    }
    return static_cast<long long>(usage.ru_maxrss) * 1024;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[values.size() / 2];
}

// Run as "bench_archive --open-child ARCHIVE", the program only opens the archive, so that its
// peak memory is that of opening alone; as "bench_archive --append-child ARCHIVE" it opens the
// list for writing, adds a word and saves it with its backup.
int openAsChild(int argc, char** argv)
{
    const bool append = argc == 3 && std::strcmp(argv[1], "--append-child") == 0;
    if (argc != 3 || (std::strcmp(argv[1], "--open-child") != 0 && !append))
        return -1;
    try {
        WordList child(createWorkDir());
        child.openFile(QFile::decodeName(argv[2]), append ? WordList::ListAccess::Write : WordList::ListAccess::Read);
        if (append) {
            DataTable& table = child.dataSet();
            table.append();
            table.fieldByName("Word").setAsString(QStringLiteral("one word more"));
            table.post();
            if (!child.writeBack())
                return 1;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

// Makes the small list and its archive in the program folder.
BenchFolders& folders()
{
    if (SmallList)
        return *SmallList;
    SmallList = std::make_unique<BenchFolders>();
    BenchFolders& made = *SmallList;
    const QString root = benchHome();
    made.list = std::make_unique<WordList>(createWorkDir());
    made.opened = std::make_unique<WordList>(createWorkDir());
    made.work = made.list->dataDir();
    made.archive = root + "Words.tlo";
    made.zipArchive = root + "Words.zip";
    made.out = root + "Temp/Out/";
    std::printf("Making the list in %s ...\n", qPrintable(root));
    makeList(*made.list);
    made.list->saveToFile(made.archive);
    return made;
}

// The list of photos and every file made from it, in the program folder; all of it goes with
// this object.
struct PhotoFiles
{
    const QString folder = benchHome() + "Photos/"; // the archives and unzip's output
    std::unique_ptr<WordList> list; // on a working folder of its own, which goes with it
    qint64 size = 0; // bytes in the list's files

    PhotoFiles() { QDir().mkpath(folder); }
    ~PhotoFiles()
    {
        list.reset();
        QDir(folder).removeRecursively();
    }
    PhotoFiles(const PhotoFiles&) = delete;
    PhotoFiles& operator=(const PhotoFiles&) = delete;
};

PhotoListShape PhotoShape;
// The bytes in the list of photos' files, and in its archive.
double PhotoBytes = 0;
double PhotoArchiveBytes = 0;

// Saving the list of photos (the list file written, the folder packed) and "zip -q -r -0" of the
// same folder; opening its archive in a fresh collection and "unzip -q" of it. The iteration's
// time is the save and the open together; each step is in the summary. Each copy of the photos
// is removed once timed, so that at most three (the list, its archive and one more) are on
// the disk at once.
void BM_SaveOpen_1000Photos(benchmark::State& state)
{
    for (auto _ : state) {
        PhotoFiles files;
        std::printf("Making the list of photos in %s ...\n", qPrintable(files.folder));
        std::fflush(stdout);
        files.list = std::make_unique<WordList>(createWorkDir());
        makePhotoList(*files.list, PhotoShape);
        const QString work = files.list->dataDir();
        const QString archive = files.folder + "Photos.tlo";
        const QString zipArchive = files.folder + "Photos.zip";
        const QString out = files.folder + "Out/";

        files.list->setModified(true);
        const double save = timedSeconds("photos: save", [&] { files.list->saveToFile(archive); });
        files.size = folderSize(work);
        timedSeconds(
            "photos: zip", [&] { runShell("cd " + quoted(work) + " && zip -q -r -0 " + quoted(zipArchive) + " ."); });
        QFile::remove(zipArchive);

        double open = 0;
        {
            WordList opened(createWorkDir());
            open = timedSeconds("photos: open", [&] { opened.openFile(archive, WordList::ListAccess::Read); });
            if (opened.dataSet().recordCount() != PhotoShape.entries) {
                std::fprintf(stderr, "the opened list of photos has %d entries\n", opened.dataSet().recordCount());
                std::exit(1);
            }
            // The photos are unpacked when asked for; here all of them at once, to compare the
            // whole unpacking with unzip's.
            const double rest = timedSeconds("photos: unpack the rest", [&] { opened.finishUnpacking(); });
            Seconds["photos: open, all unpacked"].push_back(open + rest);
        }
        recreateFolder(out);
        timedSeconds("photos: unzip", [&] { runShell("unzip -q " + quoted(archive) + " -d " + quoted(out)); });
        PhotoBytes = double(files.size);
        PhotoArchiveBytes = double(QFileInfo(archive).size());
        state.SetIterationTime(save + open);
        state.SetBytesProcessed(2 * files.size);
    }
}

// Runs "bench_archive <mode> <archive>" as a child process; gives its seconds from fork to end and
// its peak resident memory in bytes.
std::pair<double, long long> runChild(const char* mode, const QString& archive)
{
    const QByteArray native = QFile::encodeName(archive);
    const Steady::time_point start = Steady::now();
    const pid_t child = fork();
    if (child == 0) {
        execl("/proc/self/exe", "bench_archive", mode, native.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    rusage usage {};
    if (child < 0 || wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "the child %s failed\n", mode);
        std::exit(1);
    }
    return { secondsSince(start), static_cast<long long>(usage.ru_maxrss) * 1024 };
}

// Photos of the list of BM_AddWordSave_Photos/N, and its results.
struct AddWordResult
{
    int photos = 0;
    double archiveBytes = 0;
    std::vector<double> save, copy;
    long long peak = 0;
};
std::vector<AddWordResult> AddWordResults;

// Adding a word to a list of photos and saving it, in a child process, against cp and sync of
// the same archive, three times each in turns.
void BM_AddWordSave_Photos(benchmark::State& state)
{
    for (auto _ : state) {
        PhotoFiles files;
        PhotoListShape shape = PhotoShape;
        shape.photos = int(state.range(0));
        shape.entries = shape.photos * 5;
        std::printf("Making a list of %d photos in %s ...\n", shape.photos, qPrintable(files.folder));
        std::fflush(stdout);
        files.list = std::make_unique<WordList>(createWorkDir());
        makePhotoList(*files.list, shape);
        const QString archive = files.folder + "Photos.tlo";
        const QString copy = files.folder + "Copy.tlo";
        files.list->setModified(true);
        files.list->saveToFile(archive);
        files.list.reset(); // its working folder goes: the child copies from the archive
        AddWordResult result;
        result.photos = shape.photos;
        result.archiveBytes = double(QFileInfo(archive).size());
        double total = 0;
        for (int round = 0; round < 3; ++round) {
            const Steady::time_point start = Steady::now();
            runShell("cp " + quoted(archive) + " " + quoted(copy) + " && sync " + quoted(copy));
            result.copy.push_back(secondsSince(start));
            QFile::remove(copy);
            const auto [seconds, peak] = runChild("--append-child", archive);
            result.save.push_back(seconds);
            result.peak = std::max(result.peak, peak);
            total += seconds;
        }
        AddWordResults.push_back(result);
        state.SetIterationTime(total / 3);
    }
}

// The program folder as a C string, for removeHomeOnSignal.
char HomeToRemove[4096];

// A run stopped by a signal (Ctrl+C, kill) leaves no gigabytes of photos behind: the program
// folder goes with everything in it, and the signal then ends the program as it would have.
// Only what is safe in a signal handler: fork, execve and waitpid.
void removeHomeOnSignal(int number)
{
    const pid_t remover = fork();
    if (remover == 0) {
        char rm[] = "rm";
        char force[] = "-rf";
        char* const arguments[] = { rm, force, HomeToRemove, nullptr };
        char* const environment[] = { nullptr };
        execve("/bin/rm", arguments, environment);
        _exit(127);
    }
    if (remover > 0)
        waitpid(remover, nullptr, 0);
    signal(number, SIG_DFL);
    raise(number);
}

// Registers the timed runs; the lists are made by the runs that need them, so that a filter
// that picks only one of the two lists makes only that one.
bool registerTheRuns()
{
    const QByteArray home = QFile::encodeName(benchHome());
    if (home.size() >= qsizetype(sizeof(HomeToRemove)))
        return false;
    std::memcpy(HomeToRemove, home.constData(), size_t(home.size()) + 1);
    for (const int number : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        signal(number, removeHomeOnSignal);

    for (const auto& [name, function] :
        { std::pair { "BM_SaveList", &BM_SaveList }, std::pair { "BM_PackFolder", &BM_PackFolder },
            std::pair { "BM_ZipPack", &BM_ZipPack }, std::pair { "BM_OpenList", &BM_OpenList },
            std::pair { "BM_UnpackArchive", &BM_UnpackArchive }, std::pair { "BM_Unzip", &BM_Unzip },
            std::pair { "BM_BackUp", &BM_BackUp }, std::pair { "BM_BackUpByCopy", &BM_BackUpByCopy } }) {
        benchmark::RegisterBenchmark(name, function)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
    }
    benchmark::RegisterBenchmark("BM_AddWordSave_Photos", BM_AddWordSave_Photos)
        ->Arg(75)
        ->Arg(1000)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("BM_SaveOpen_1000Photos", BM_SaveOpen_1000Photos)
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
    return true;
}

// The seconds against zip and unzip, and the peak memory against the archive's size.
void printTheSummary()
{
    const BenchFolders& made = folders();
    const long long peak = childOpenPeakMemory();
    const double archiveSize = double(QFileInfo(made.archive).size());
    const double pack = median(Seconds["pack"]), zip = median(Seconds["zip"]);
    const double unpack = median(Seconds["unpack"]), unzip = median(Seconds["unzip"]);
    const double save = median(Seconds["save"]), open = median(Seconds["open"]);
    std::printf("\nList: %d entries, %d pictures, %d clips; %.1f MB in files; archive %.1f MB\n", RowCount,
        PictureCount, ClipCount, folderSize(made.work) / 1e6, archiveSize / 1e6);
    if (save > 0 && zip > 0)
        std::printf("Save:   %.3f s, zip -q -r %.3f s: %.2f of zip (goal: at most 0.5)\n", save, zip, save / zip);
    if (open > 0 && unzip > 0)
        std::printf("Open:   %.3f s, unzip -q %.3f s: %.2f of unzip (goal: at most 1.2)\n", open, unzip, open / unzip);
    if (pack > 0 && zip > 0)
        std::printf("Pack:   %.3f s, zip -q -r %.3f s: %.2f of zip (goal: at most 0.5)\n", pack, zip, pack / zip);
    if (unpack > 0 && unzip > 0) {
        std::printf(
            "Unpack: %.3f s, unzip -q %.3f s: %.2f of unzip (goal: at most 1.2)\n", unpack, unzip, unpack / unzip);
    }
    if (const double backup = median(Seconds["backup"]), byCopy = median(Seconds["backup by copy"]); byCopy > 0) {
        std::printf("Backup: %.3f ms (link and rename), %.1f ms by removal and copy (goal: no copy of the archive)\n",
            backup * 1e3, byCopy * 1e3);
    }
    std::printf("Open peak memory (child, max RSS): %.1f MB = %.2f of the archive's size (goal: under 3)\n", peak / 1e6,
        peak / archiveSize);
}

// The photos' seconds against zip and unzip.
void printThePhotoSummary()
{
    const double save = median(Seconds["photos: save"]), zip = median(Seconds["photos: zip"]);
    const double open = median(Seconds["photos: open"]), unzip = median(Seconds["photos: unzip"]);
    std::printf("\nList of photos: %d entries, %d photos of about %.1f MB; %.2f GB in files; archive %.2f GB\n",
        PhotoShape.entries, PhotoShape.photos, PhotoShape.photoSize / 1e6, PhotoBytes / 1e9, PhotoArchiveBytes / 1e9);
    std::printf("Save:   %.3f s, zip -q -r -0 %.3f s: %.2f of zip (goal: at most the time of zip, 1.00)\n", save, zip,
        save / zip);
    const double whole = median(Seconds["photos: open, all unpacked"]);
    std::printf("Open:   %.3f s until the list is open (photos unpacked when asked for), %.3f s until every photo is "
                "unpacked; unzip -q %.3f s: %.2f / %.2f of unzip (goal: at most the time of unzip, 1.00)\n",
        open, whole, unzip, open / unzip, whole / unzip);
}

// Adding a word and saving against cp + sync, and the peak memory of it.
void printTheAddWordSummary()
{
    for (const AddWordResult& result : AddWordResults) {
        const double save = median(result.save), copy = median(result.copy);
        std::printf("\nAdd a word and save, %d photos, archive %.2f GB: %.3f s (runs", result.photos,
            result.archiveBytes / 1e9, save);
        for (const double seconds : result.save)
            std::printf(" %.3f", seconds);
        std::printf("); cp + sync %.3f s (runs", copy);
        for (const double seconds : result.copy)
            std::printf(" %.3f", seconds);
        std::printf("): %.2f of cp + sync (goal: at most 1.5); peak memory %.1f MB\n", save / copy, result.peak / 1e6);
    }
}

// Made and freed within the application object's lifetime, so the collections' files go with it.
const BenchSteps Steps(openAsChild, registerTheRuns, [] {
    if (SmallList) {
        printTheSummary();
        SmallList.reset();
    }
    if (!Seconds["photos: open"].empty())
        printThePhotoSummary();
    printTheAddWordSummary();
});

} // namespace
