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
#include "uWordArchive.h"
#include "uWordData.h"
#include "uWorkFolders.h"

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

struct TBenchFolders
{
    QString Work; // the working folder
    QString Archive; // made by PackFolder
    QString ZipArchive;
    QString Out;
    std::unique_ptr<TWordData> List; // the list on Work
    std::unique_ptr<TWordData> Opened; // a second collection that opens the archive
};

// The small list, made by the first benchmark that needs it.
std::unique_ptr<TBenchFolders> SmallList;
TBenchFolders& Folders();
// Seconds of each timed run, by benchmark name.
std::map<std::string, std::vector<double>> Seconds;

QByteArray RandomBytes(qsizetype Size, QRandomGenerator& Generator)
{
    QByteArray Bytes(Size, Qt::Uninitialized);
    Generator.fillRange(reinterpret_cast<quint32*>(Bytes.data()), Size / 4);
    return Bytes;
}

void WriteFile(const QString& Path, const QByteArray& Data)
{
    QFile File(Path);
    if (!File.open(QIODevice::WriteOnly) || File.write(Data) != Data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(Path));
        std::exit(1);
    }
}

// The list's entries, and its pictures and clips as files named after their RowIDs (entries
// are numbered from 2).
void MakeList(TWordData& List)
{
    QRandomGenerator Generator(20240601);
    const QString Work = List.DataDir();
    TDataTable& Table = List.DataSet();
    {
        TControlsDisabled Quiet(Table);
        for (int I = 0; I < RowCount; ++I) {
            Table.Append();
            Table.FieldByName("Word").SetAsString(QStringLiteral("word %1 字词").arg(I));
            Table.FieldByName("BackColor").SetAsInteger(int(Generator.bounded(0x1000000)));
            Table.FieldByName("Category").SetAsString(QStringLiteral("category %1").arg(I % 17));
            Table.Post();
        }
    }
    for (int I = 0; I < PictureCount; ++I) {
        const QByteArray Header("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
        WriteFile(Work + QStringLiteral("Photo%1.ADO").arg(I + 2),
            Header + RandomBytes(28 * 1024 + Generator.bounded(4096), Generator));
    }
    for (int I = 0; I < ClipCount; ++I) {
        WriteFile(Work + QStringLiteral("Audio%1.ADO").arg(I * 5 + 2),
            QByteArray("RIFF") + RandomBytes(96 * 1024 + Generator.bounded(8192), Generator)
                + QByteArray("EXT=.wav\0\0", 10));
    }
    WriteFile(Work + "Tumbalo.ini", "[Tumbalo]\r\nInterval=2000\r\nFirstWord=apple\r\nFullScreen=1\r\n");
    WriteFile(Work + "Grid.ini", QByteArray("[Grid]\r\nColumn=Word,120,1\r\n").repeated(20));
    WriteFile(Work + "Grid.Flt", "Word contains a\r\n");
}

void RecreateFolder(const QString& Path)
{
    QDir(Path).removeRecursively();
    QDir().mkpath(Path);
}

std::string Quoted(const QString& Path)
{
    return QStringLiteral("'%1'").arg(Path).toStdString();
}

void RunShell(const std::string& Command)
{
    if (std::system(Command.c_str()) != 0) {
        std::fprintf(stderr, "failed: %s\n", Command.c_str());
        std::exit(1);
    }
}

// Times the body into Seconds, for the summary, and gives its seconds. The disk first catches
// up with earlier writes, so that no run pays for the one before it.
template <typename TBody> double TimedSeconds(const char* Name, TBody Body)
{
    sync();
    QElapsedTimer Timer;
    Timer.start();
    Body();
    const double Elapsed = Timer.nsecsElapsed() / 1e9;
    Seconds[Name].push_back(Elapsed);
    return Elapsed;
}

// Times the body of one iteration, as its time and into Seconds.
template <typename TBody> void Timed(benchmark::State& State, const char* Name, TBody Body)
{
    State.SetIterationTime(TimedSeconds(Name, Body));
}

void BM_PackFolder(benchmark::State& State)
{
    for (auto _ : State)
        Timed(State, "pack", [] { TWordArchive::PackFolder(Folders().Work, Folders().Archive); });
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

void BM_ZipPack(benchmark::State& State)
{
    for (auto _ : State) {
        QFile::remove(Folders().ZipArchive);
        Timed(State, "zip",
            [] { RunShell("cd " + Quoted(Folders().Work) + " && zip -q -r " + Quoted(Folders().ZipArchive) + " ."); });
    }
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

void BM_UnpackArchive(benchmark::State& State)
{
    for (auto _ : State) {
        RecreateFolder(Folders().Out);
        Timed(State, "unpack", [] { TWordArchive::UnpackArchive(Folders().Archive, Folders().Out); });
    }
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

void BM_SaveList(benchmark::State& State)
{
    for (auto _ : State) {
        Folders().List->SetModified(true);
        Timed(State, "save", [] { Folders().List->SaveToFile(Folders().Archive); });
    }
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

// The ".~lo" backup a save makes first: a second link renamed over the old backup.
void BM_BackUp(benchmark::State& State)
{
    const QString Backup = BenchHome() + "Words.~lo";
    for (auto _ : State)
        Timed(State, "backup", [&] { TWordArchive::BackUpArchive(Folders().Archive, Backup); });
}

// The same backup as a removal and a full copy, with the moment between them that has none.
void BM_BackUpByCopy(benchmark::State& State)
{
    const QString Backup = BenchHome() + "Words.~lo";
    for (auto _ : State) {
        Timed(State, "backup by copy", [&] {
            QFile::remove(Backup);
            QFile::copy(Folders().Archive, Backup);
        });
    }
}

void BM_OpenList(benchmark::State& State)
{
    for (auto _ : State) {
        Folders().Opened->OpenFile(QString()); // empties it, outside the timing
        // Opened to be read: the list collection writes the same archive in the other runs.
        Timed(State, "open", [] { Folders().Opened->OpenFile(Folders().Archive, TWordData::TListAccess::Read); });
        if (Folders().Opened->DataSet().RecordCount() != RowCount) {
            std::fprintf(stderr, "the opened list has %d entries\n", Folders().Opened->DataSet().RecordCount());
            std::exit(1);
        }
    }
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

void BM_Unzip(benchmark::State& State)
{
    for (auto _ : State) {
        RecreateFolder(Folders().Out);
        Timed(
            State, "unzip", [] { RunShell("unzip -q " + Quoted(Folders().Archive) + " -d " + Quoted(Folders().Out)); });
    }
    State.SetBytesProcessed(State.iterations() * FolderSize(Folders().Work));
}

// Opens the list in a child process (this program started again, on a fresh collection) and
// gives the child's peak resident memory in bytes.
long long ChildOpenPeakMemory()
{
    const QByteArray Archive = QFile::encodeName(Folders().Archive);
    const pid_t Child = fork();
    if (Child == 0) {
        execl("/proc/self/exe", "bench_archive", "--open-child", Archive.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int Status = 0;
    rusage Usage {};
    if (Child < 0 || wait4(Child, &Status, 0, &Usage) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "the opening child failed\n");
        std::exit(1);
    }
    return static_cast<long long>(Usage.ru_maxrss) * 1024;
}

double Median(std::vector<double> Values)
{
    std::sort(Values.begin(), Values.end());
    return Values.empty() ? 0 : Values[Values.size() / 2];
}

// Run as "bench_archive --open-child ARCHIVE", the program only opens the archive, so that its
// peak memory is that of opening alone; as "bench_archive --append-child ARCHIVE" it opens the
// list for writing, adds a word and saves it with its backup.
int OpenAsChild(int argc, char** argv)
{
    const bool Append = argc == 3 && std::strcmp(argv[1], "--append-child") == 0;
    if (argc != 3 || (std::strcmp(argv[1], "--open-child") != 0 && !Append))
        return -1;
    try {
        TWordData Child(CreateWorkDir());
        Child.OpenFile(
            QFile::decodeName(argv[2]), Append ? TWordData::TListAccess::Write : TWordData::TListAccess::Read);
        if (Append) {
            TDataTable& Table = Child.DataSet();
            Table.Append();
            Table.FieldByName("Word").SetAsString(QStringLiteral("one word more"));
            Table.Post();
            if (!Child.WriteBack())
                return 1;
        }
    } catch (const std::exception& E) {
        std::fprintf(stderr, "%s\n", E.what());
        return 1;
    }
    return 0;
}

// Makes the small list and its archive in the program folder.
TBenchFolders& Folders()
{
    if (SmallList)
        return *SmallList;
    SmallList = std::make_unique<TBenchFolders>();
    TBenchFolders& Made = *SmallList;
    const QString Root = BenchHome();
    Made.List = std::make_unique<TWordData>(CreateWorkDir());
    Made.Opened = std::make_unique<TWordData>(CreateWorkDir());
    Made.Work = Made.List->DataDir();
    Made.Archive = Root + "Words.tlo";
    Made.ZipArchive = Root + "Words.zip";
    Made.Out = Root + "Temp/Out/";
    std::printf("Making the list in %s ...\n", qPrintable(Root));
    MakeList(*Made.List);
    Made.List->SaveToFile(Made.Archive);
    return Made;
}

// The list of photos and every file made from it, in the program folder; all of it goes with
// this object.
struct TPhotoFiles
{
    const QString Folder = BenchHome() + "Photos/"; // the archives and unzip's output
    std::unique_ptr<TWordData> List; // on a working folder of its own, which goes with it
    qint64 Size = 0; // bytes in the list's files

    TPhotoFiles() { QDir().mkpath(Folder); }
    ~TPhotoFiles()
    {
        List.reset();
        QDir(Folder).removeRecursively();
    }
    TPhotoFiles(const TPhotoFiles&) = delete;
    TPhotoFiles& operator=(const TPhotoFiles&) = delete;
};

TPhotoListShape PhotoShape;
// The bytes in the list of photos' files, and in its archive.
double PhotoBytes = 0;
double PhotoArchiveBytes = 0;

// Saving the list of photos (the list file written, the folder packed) and "zip -q -r -0" of the
// same folder; opening its archive in a fresh collection and "unzip -q" of it. The iteration's
// time is the save and the open together; each step is in the summary. Each copy of the photos
// is removed once timed, so that at most three (the list, its archive and one more) are on
// the disk at once.
void BM_SaveOpen_1000Photos(benchmark::State& State)
{
    for (auto _ : State) {
        TPhotoFiles Files;
        std::printf("Making the list of photos in %s ...\n", qPrintable(Files.Folder));
        std::fflush(stdout);
        Files.List = std::make_unique<TWordData>(CreateWorkDir());
        MakePhotoList(*Files.List, PhotoShape);
        const QString Work = Files.List->DataDir();
        const QString Archive = Files.Folder + "Photos.tlo";
        const QString ZipArchive = Files.Folder + "Photos.zip";
        const QString Out = Files.Folder + "Out/";

        Files.List->SetModified(true);
        const double Save = TimedSeconds("photos: save", [&] { Files.List->SaveToFile(Archive); });
        Files.Size = FolderSize(Work);
        TimedSeconds(
            "photos: zip", [&] { RunShell("cd " + Quoted(Work) + " && zip -q -r -0 " + Quoted(ZipArchive) + " ."); });
        QFile::remove(ZipArchive);

        double Open = 0;
        {
            TWordData Opened(CreateWorkDir());
            Open = TimedSeconds("photos: open", [&] { Opened.OpenFile(Archive, TWordData::TListAccess::Read); });
            if (Opened.DataSet().RecordCount() != PhotoShape.Entries) {
                std::fprintf(stderr, "the opened list of photos has %d entries\n", Opened.DataSet().RecordCount());
                std::exit(1);
            }
            // The photos are unpacked when asked for; here all of them at once, to compare the
            // whole unpacking with unzip's.
            const double Rest = TimedSeconds("photos: unpack the rest", [&] { Opened.FinishUnpacking(); });
            Seconds["photos: open, all unpacked"].push_back(Open + Rest);
        }
        RecreateFolder(Out);
        TimedSeconds("photos: unzip", [&] { RunShell("unzip -q " + Quoted(Archive) + " -d " + Quoted(Out)); });
        PhotoBytes = double(Files.Size);
        PhotoArchiveBytes = double(QFileInfo(Archive).size());
        State.SetIterationTime(Save + Open);
        State.SetBytesProcessed(2 * Files.Size);
    }
}

// Runs "bench_archive Mode Archive" as a child process; gives its seconds from fork to end and
// its peak resident memory in bytes.
std::pair<double, long long> RunChild(const char* Mode, const QString& Archive)
{
    const QByteArray Native = QFile::encodeName(Archive);
    const Steady::time_point Start = Steady::now();
    const pid_t Child = fork();
    if (Child == 0) {
        execl("/proc/self/exe", "bench_archive", Mode, Native.constData(), static_cast<char*>(nullptr));
        _exit(127);
    }
    int Status = 0;
    rusage Usage {};
    if (Child < 0 || wait4(Child, &Status, 0, &Usage) != Child || !WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        std::fprintf(stderr, "the child %s failed\n", Mode);
        std::exit(1);
    }
    return { SecondsSince(Start), static_cast<long long>(Usage.ru_maxrss) * 1024 };
}

// Photos of the list of BM_AddWordSave_Photos/N, and its results.
struct TAddWordResult
{
    int Photos = 0;
    double ArchiveBytes = 0;
    std::vector<double> Save, Copy;
    long long Peak = 0;
};
std::vector<TAddWordResult> AddWordResults;

// Adding a word to a list of photos and saving it, in a child process, against cp and sync of
// the same archive, three times each in turns.
void BM_AddWordSave_Photos(benchmark::State& State)
{
    for (auto _ : State) {
        TPhotoFiles Files;
        TPhotoListShape Shape = PhotoShape;
        Shape.Photos = int(State.range(0));
        Shape.Entries = Shape.Photos * 5;
        std::printf("Making a list of %d photos in %s ...\n", Shape.Photos, qPrintable(Files.Folder));
        std::fflush(stdout);
        Files.List = std::make_unique<TWordData>(CreateWorkDir());
        MakePhotoList(*Files.List, Shape);
        const QString Archive = Files.Folder + "Photos.tlo";
        const QString Copy = Files.Folder + "Copy.tlo";
        Files.List->SetModified(true);
        Files.List->SaveToFile(Archive);
        Files.List.reset(); // its working folder goes: the child copies from the archive
        TAddWordResult Result;
        Result.Photos = Shape.Photos;
        Result.ArchiveBytes = double(QFileInfo(Archive).size());
        double Total = 0;
        for (int Round = 0; Round < 3; ++Round) {
            const Steady::time_point Start = Steady::now();
            RunShell("cp " + Quoted(Archive) + " " + Quoted(Copy) + " && sync " + Quoted(Copy));
            Result.Copy.push_back(SecondsSince(Start));
            QFile::remove(Copy);
            const auto [Seconds, Peak] = RunChild("--append-child", Archive);
            Result.Save.push_back(Seconds);
            Result.Peak = std::max(Result.Peak, Peak);
            Total += Seconds;
        }
        AddWordResults.push_back(Result);
        State.SetIterationTime(Total / 3);
    }
}

// The program folder as a C string, for RemoveHomeOnSignal.
char HomeToRemove[4096];

// A run stopped by a signal (Ctrl+C, kill) leaves no gigabytes of photos behind: the program
// folder goes with everything in it, and the signal then ends the program as it would have.
// Only what is safe in a signal handler: fork, execve and waitpid.
void RemoveHomeOnSignal(int Signal)
{
    const pid_t Remover = fork();
    if (Remover == 0) {
        char Rm[] = "rm";
        char Force[] = "-rf";
        char* const Arguments[] = { Rm, Force, HomeToRemove, nullptr };
        char* const Environment[] = { nullptr };
        execve("/bin/rm", Arguments, Environment);
        _exit(127);
    }
    if (Remover > 0)
        waitpid(Remover, nullptr, 0);
    signal(Signal, SIG_DFL);
    raise(Signal);
}

// Registers the timed runs; the lists are made by the runs that need them, so that a filter
// that picks only one of the two lists makes only that one.
bool RegisterTheRuns()
{
    const QByteArray Home = QFile::encodeName(BenchHome());
    if (Home.size() >= qsizetype(sizeof(HomeToRemove)))
        return false;
    std::memcpy(HomeToRemove, Home.constData(), size_t(Home.size()) + 1);
    for (const int Signal : { SIGINT, SIGTERM, SIGHUP, SIGQUIT })
        signal(Signal, RemoveHomeOnSignal);

    for (const auto& [Name, Function] :
        { std::pair { "BM_SaveList", &BM_SaveList }, std::pair { "BM_PackFolder", &BM_PackFolder },
            std::pair { "BM_ZipPack", &BM_ZipPack }, std::pair { "BM_OpenList", &BM_OpenList },
            std::pair { "BM_UnpackArchive", &BM_UnpackArchive }, std::pair { "BM_Unzip", &BM_Unzip },
            std::pair { "BM_BackUp", &BM_BackUp }, std::pair { "BM_BackUpByCopy", &BM_BackUpByCopy } }) {
        benchmark::RegisterBenchmark(Name, Function)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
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
void PrintTheSummary()
{
    const TBenchFolders& Made = Folders();
    const long long Peak = ChildOpenPeakMemory();
    const double ArchiveSize = double(QFileInfo(Made.Archive).size());
    const double Pack = Median(Seconds["pack"]), Zip = Median(Seconds["zip"]);
    const double Unpack = Median(Seconds["unpack"]), Unzip = Median(Seconds["unzip"]);
    const double Save = Median(Seconds["save"]), Open = Median(Seconds["open"]);
    std::printf("\nList: %d entries, %d pictures, %d clips; %.1f MB in files; archive %.1f MB\n", RowCount,
        PictureCount, ClipCount, FolderSize(Made.Work) / 1e6, ArchiveSize / 1e6);
    if (Save > 0 && Zip > 0)
        std::printf("Save:   %.3f s, zip -q -r %.3f s: %.2f of zip (goal: at most 0.5)\n", Save, Zip, Save / Zip);
    if (Open > 0 && Unzip > 0)
        std::printf("Open:   %.3f s, unzip -q %.3f s: %.2f of unzip (goal: at most 1.2)\n", Open, Unzip, Open / Unzip);
    if (Pack > 0 && Zip > 0)
        std::printf("Pack:   %.3f s, zip -q -r %.3f s: %.2f of zip (goal: at most 0.5)\n", Pack, Zip, Pack / Zip);
    if (Unpack > 0 && Unzip > 0) {
        std::printf(
            "Unpack: %.3f s, unzip -q %.3f s: %.2f of unzip (goal: at most 1.2)\n", Unpack, Unzip, Unpack / Unzip);
    }
    if (const double Backup = Median(Seconds["backup"]), ByCopy = Median(Seconds["backup by copy"]); ByCopy > 0) {
        std::printf("Backup: %.3f ms (link and rename), %.1f ms by removal and copy (goal: no copy of the archive)\n",
            Backup * 1e3, ByCopy * 1e3);
    }
    std::printf("Open peak memory (child, max RSS): %.1f MB = %.2f of the archive's size (goal: under 3)\n", Peak / 1e6,
        Peak / ArchiveSize);
}

// The photos' seconds against zip and unzip.
void PrintThePhotoSummary()
{
    const double Save = Median(Seconds["photos: save"]), Zip = Median(Seconds["photos: zip"]);
    const double Open = Median(Seconds["photos: open"]), Unzip = Median(Seconds["photos: unzip"]);
    std::printf("\nList of photos: %d entries, %d photos of about %.1f MB; %.2f GB in files; archive %.2f GB\n",
        PhotoShape.Entries, PhotoShape.Photos, PhotoShape.PhotoSize / 1e6, PhotoBytes / 1e9, PhotoArchiveBytes / 1e9);
    std::printf("Save:   %.3f s, zip -q -r -0 %.3f s: %.2f of zip (goal: at most the time of zip, 1.00)\n", Save, Zip,
        Save / Zip);
    const double Whole = Median(Seconds["photos: open, all unpacked"]);
    std::printf("Open:   %.3f s until the list is open (photos unpacked when asked for), %.3f s until every photo is "
                "unpacked; unzip -q %.3f s: %.2f / %.2f of unzip (goal: at most the time of unzip, 1.00)\n",
        Open, Whole, Unzip, Open / Unzip, Whole / Unzip);
}

// Adding a word and saving against cp + sync, and the peak memory of it.
void PrintTheAddWordSummary()
{
    for (const TAddWordResult& Result : AddWordResults) {
        const double Save = Median(Result.Save), Copy = Median(Result.Copy);
        std::printf("\nAdd a word and save, %d photos, archive %.2f GB: %.3f s (runs", Result.Photos,
            Result.ArchiveBytes / 1e9, Save);
        for (const double Seconds : Result.Save)
            std::printf(" %.3f", Seconds);
        std::printf("); cp + sync %.3f s (runs", Copy);
        for (const double Seconds : Result.Copy)
            std::printf(" %.3f", Seconds);
        std::printf("): %.2f of cp + sync (goal: at most 1.5); peak memory %.1f MB\n", Save / Copy, Result.Peak / 1e6);
    }
}

// Made and freed within the application object's lifetime, so the collections' files go with it.
const TBenchSteps Steps(OpenAsChild, RegisterTheRuns, [] {
    if (SmallList) {
        PrintTheSummary();
        SmallList.reset();
    }
    if (!Seconds["photos: open"].empty())
        PrintThePhotoSummary();
    PrintTheAddWordSummary();
});

} // namespace
