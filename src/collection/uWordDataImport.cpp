// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection's import and export: appending the entries of archives, unpacked list
// folders, text files and pasted lines; exporting entries as an archive or a text file.

#include "uWordData.h"

#include "Clipboard.h"
#include "Error.h"
#include "uFileIO.h"
#include "uLogHandler.h"
#include "uPathUtils.h"
#include "uText.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHash>

namespace {

// The value of a field of Row, null when the table has no such field (a list written with
// other fields still gives what it has).
QVariant ValueOf(const TDataTable& Table, int Row, const QString& Name)
{
    const int Field = Table.FieldIndex(Name);
    return Field < 0 ? QVariant() : Table.Value(Row, Field);
}

// A word list as text is a few megabytes at most; a larger file is the wrong file (a film, a
// disk image) and would only fill the memory.
constexpr qint64 MaxTextFileSize = qint64(256) << 20;

// Removes a folder when it goes out of scope, also when an error leaves early.
class TFolderRemover
{
public:
    explicit TFolderRemover(const QString& Dir)
        : FDir(Dir)
    { }
    ~TFolderRemover() { DeleteDirectory(FDir); }
    TFolderRemover(const TFolderRemover&) = delete;
    TFolderRemover& operator=(const TFolderRemover&) = delete;

private:
    QString FDir;
};

// Calls Visit(line) for each line of Text ended by CR, LF or CR LF, until it gives false; a
// line break at the very end adds no empty line. Gives the number of lines visited. The lines
// are views into Text: a caller keeps only what it copies.
template <typename TVisit> qsizetype VisitLines(const QString& Text, TVisit Visit)
{
    qsizetype Count = 0;
    qsizetype Start = 0;
    const qsizetype Size = Text.size();
    const QChar* Chars = Text.constData();
    for (qsizetype I = 0; I < Size; ++I) {
        const QChar C = Chars[I];
        if (C != u'\r' && C != u'\n')
            continue;
        ++Count;
        if (!Visit(QStringView(Chars + Start, I - Start)))
            return Count;
        if (C == u'\r' && I + 1 < Size && Chars[I + 1] == u'\n')
            ++I;
        Start = I + 1;
    }
    if (Start < Size) {
        ++Count;
        Visit(QStringView(Chars + Start, Size - Start));
    }
    return Count;
}

QString FreshWorkDir()
{
    bool Created = false;
    const QString Dir = CreateWorkDir(&Created);
    if (!Created)
        throw Error(QCoreApplication::translate("TWordData", "Cannot make the working folder \"%1\".").arg(Dir));
    return Dir;
}

} // namespace

// --- Appending -----------------------------------------------------------------------------

int TWordData::AppendFromFile(const QString& FileName, const TProgress& Progress)
{
    if (TrimBlanks(FileName).isEmpty() || !QFileInfo(FileName).isFile())
        return 0;
    if (QFileInfo(FileName).suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0)
        return ImportFromTumbaloFile(FileName, Progress);
    return AppendFromTextFile(FileName, Progress);
}

int TWordData::ImportFromTumbaloFile(const QString& FileName, const TProgress& Progress)
{
    if (TrimBlanks(FileName).isEmpty())
        return 0;
    const QString Dir = FreshWorkDir();
    TFolderRemover Remover(Dir);
    int Appended = 0;
    if (UnzipTo(Dir, FileName)) {
        LogHandler().Run(Dir, QStringLiteral("AppendFromPath called by TWordData.ImportFromTumbaloFile"),
            [&](const QString& Folder) { Appended = AppendFromPath(Folder, Progress); });
    }
    return Appended;
}

int TWordData::AppendFromTextFile(const QString& FileName, const TProgress& Progress)
{
    // The whole file is read and checked before the first entry is made: a file that cannot
    // be read, or one that is no text (a program, a picture), leaves the table as it was.
    const QString Text = DecodeTextFile(ReadWholeFile(FileName, MaxTextFileSize));
    if (!IsPlainText(Text))
        throw Error(QCoreApplication::translate("TWordData", "The file \"%1\" is not a text file.").arg(FileName));
    TDataTable& Table = *FDataSet;
    const int WordField = FieldOf(Table, QStringLiteral("Word"));
    TControlsDisabled Quiet(Table);
    // Each line becomes its entry's own text as it is met, so that beside the entries only the
    // file's text is held, not a second copy of every line.
    const qsizetype Total = VisitLines(Text, [](QStringView) { return true; });
    TProgressCounter Counter(Progress, static_cast<int>(Total));
    int Done = 0;
    VisitLines(Text, [&](QStringView Line) {
        if (!Counter.Continue(Done))
            return false;
        Table.Append();
        Table.SetFieldValue(WordField, Line.toString());
        Table.Post();
        ++Done;
        return true;
    });
    Counter.Finish(Done);
    return Done;
}

int TWordData::AppendFromPath(const QString& Folder, const TProgress& Progress)
{
    if (TrimBlanks(Folder).isEmpty())
        return 0;
    const QFileInfo Info(Folder);
    if (!Info.isDir())
        throw Error(QCoreApplication::translate("TWordData", "The folder \"%1\" does not exist.").arg(Folder));
    // Whatever way the folder is named (a link, without the trailing separator), the own
    // working folder is never read as a source.
    if (SameFile(Folder, FDataDir))
        return 0;
    const TWordData Source(Folder, {}, false);
    return AppendAll(Source, Progress);
}

int TWordData::AppendAll(const TWordData& Source, const TProgress& Progress)
{
    TUMBALO_ASSERT(&Source != this, QStringLiteral("AppendAll: a collection cannot append itself."));
    const int Total = Source.DataSet().RecordCount();
    TControlsDisabled Quiet(*FDataSet);
    TProgressCounter Counter(Progress, Total);
    int Done = 0;
    for (int Row = 0; Row < Total; ++Row) {
        if (!Counter.Continue(Done))
            break;
        AppendRecordAt(Source, Row);
        ++Done;
    }
    Counter.Finish(Done);
    return Done;
}

void TWordData::AppendRecordAt(const TWordData& Source, int Row)
{
    const TDataTable& From = Source.DataSet();
    TDataTable& To = *FDataSet;
    const QVariant SourceRowID = ValueOf(From, Row, QStringLiteral("RowID"));
    const QVariant Color = ValueOf(From, Row, QStringLiteral("BackColor"));

    To.Append();
    const qint32 RowID = CurrentRowID();
    try {
        To.SetFieldValue(
            FieldOf(To, QStringLiteral("Word")), TrimBlanks(ValueOf(From, Row, QStringLiteral("Word")).toString()));
        To.SetFieldValue(FieldOf(To, QStringLiteral("BackColor")),
            Color.isNull() ? QVariant(static_cast<qint32>(clBtnFace)) : Color);
        To.SetFieldValue(
            FieldOf(To, QStringLiteral("Category")), ValueOf(From, Row, QStringLiteral("Category")).toString());
        To.SetFieldValue(
            FieldOf(To, QStringLiteral("Status")), ValueOf(From, Row, QStringLiteral("Status")).toString());
        CopyMediaFile(Source, SourceRowID, RowID, true);
        CopyMediaFile(Source, SourceRowID, RowID, false);
        To.Post();
    } catch (...) {
        // The half-made entry goes, and with it whatever media it got.
        To.Cancel();
        for (const bool Photo : { true, false }) {
            QFile::remove(Photo ? PhotoFileNameOf(RowID) : AudioFileNameOf(RowID));
            NoteMediaFile(RowID, Photo);
        }
        throw;
    }
}

void TWordData::CopyMediaFile(const TWordData& Source, const QVariant& SourceRowID, qint32 RowID, bool Photo)
{
    const QString Target = Photo ? PhotoFileNameOf(RowID) : AudioFileNameOf(RowID);
    // A file left under the new number must not become this entry's media, nor stop the copy:
    // the disk is asked, since a file put there outside the program is unknown to the store.
    if (QFileInfo::exists(Target) || (Photo ? HasPhotoOf(RowID) : HasAudioOf(RowID))) {
        QFile::remove(Target);
        NoteMediaFile(RowID, Photo);
    }
    if (SourceRowID.isNull())
        return;
    const qint32 From = SourceRowID.toInt();
    if (!(Photo ? Source.HasPhotoOf(From) : Source.HasAudioOf(From)))
        return; // the entry has none: nothing to copy, nothing to report
    const QString SourceFile = Photo ? Source.PhotoFileNameOf(From) : Source.AudioFileNameOf(From);
    // In a folder the user picked, a pipe or a device under a media file's name is no picture
    // or clip, and copying it could hang or fill the disk.
    if (!QFileInfo(SourceFile).isFile())
        return;
    QFile File(SourceFile);
    if (!File.copy(Target))
        throw Error(QCoreApplication::translate("TWordData", "Cannot copy \"%1\" to \"%2\": %3")
                        .arg(SourceFile, Target, File.errorString()));
    NoteMediaFile(RowID, Photo);
}

// --- Pictures ------------------------------------------------------------------------------

int TWordData::AppendSources(const TListSources& Sources, const TProgress& Progress, QStringList* Skipped)
{
    // A stop asked for in one part stops the parts after it too.
    bool Stopped = false;
    const TProgress Watched = [&](int Done, int Total) {
        const bool Go = !Progress || Progress(Done, Total);
        Stopped = Stopped || !Go;
        return Go;
    };
    int Appended = 0;
    for (const QString& List : Sources.Lists) {
        if (!Stopped)
            Appended += ImportFromTumbaloFile(List, Watched);
    }
    for (const QString& Folder : Sources.ListFolders) {
        if (!Stopped)
            Appended += AppendFromPath(Folder, Watched);
    }
    for (const QString& Text : Sources.TextFiles) {
        if (!Stopped)
            Appended += AppendFromTextFile(Text, Watched);
    }
    if (!Stopped && !Sources.Pictures.isEmpty())
        Appended += AppendPictures(Sources.Pictures, Watched, Skipped);
    return Appended;
}

int TWordData::AppendPictures(const QList<TPictureEntry>& Pictures, const TProgress& Progress, QStringList* Skipped)
{
    TDataTable& Table = *FDataSet;
    const int WordField = FieldOf(Table, QStringLiteral("Word"));
    TControlsDisabled Quiet(Table);
    const int Total = static_cast<int>(Pictures.size());
    TProgressCounter Counter(Progress, Total);
    int Walked = 0;
    int Appended = 0;
    for (; Walked < Total; ++Walked) {
        if (!Counter.Continue(Walked))
            break;
        const TPictureEntry& Entry = Pictures.at(Walked);
        CheckRowIDLeft();
        // Read and checked before the entry is made: a damaged photo leaves no entry behind.
        QByteArray Jpeg;
        QString Clip = Entry.Clip;
        try {
            Jpeg = TPictureFiles::ReadUpright(Entry.Picture);
            if (!Clip.isEmpty() && QFileInfo(Clip).size() > TPictureFiles::MaxClipFileSize)
                throw Error(QCoreApplication::translate("TWordData", "The sound \"%1\" is larger than %2 MB.")
                                .arg(Clip)
                                .arg(TPictureFiles::MaxClipFileSize >> 20));
        } catch (const std::exception& Failure) {
            if (!Skipped)
                throw;
            Skipped->append(ErrorText(Failure));
            continue;
        }
        Table.Append();
        const qint32 RowID = CurrentRowID();
        try {
            Table.SetFieldValue(WordField, Entry.Word);
            FMedia->StorePhotoJpeg(RowID, Jpeg);
            // A file left under the new number by others is no clip of this entry.
            if (Clip.isEmpty())
                FMedia->ClearAudio(RowID);
            else
                FMedia->StoreAudio(RowID, Clip);
            Table.Post();
        } catch (...) {
            Table.Cancel();
            FMedia->ClearMedia(RowID);
            throw;
        }
        FModified = true;
        ++Appended;
    }
    Counter.Finish(Walked);
    return Appended;
}

// --- Pasting lines -------------------------------------------------------------------------

int TWordData::PasteLines(const TProgress& Progress)
{
    return InsertLines(SplitLines(GetClipboardText()), Progress);
}

int TWordData::InsertLines(const QStringList& Lines, const TProgress& Progress)
{
    TDataTable& Table = *FDataSet;
    const int WordField = FieldOf(Table, QStringLiteral("Word"));
    TControlsDisabled Quiet(Table);
    const int Total = static_cast<int>(Lines.size());
    TProgressCounter Counter(Progress, Total);
    int Walked = 0;
    int Inserted = 0;
    // From the last line to the first, each before the one inserted just before it: the
    // entries end up in the lines' order, the first one current.
    for (; Walked < Total; ++Walked) {
        if (!Counter.Continue(Walked))
            break;
        const QString& Line = Lines.at(Total - 1 - Walked);
        if (TrimBlanks(Line).isEmpty())
            continue;
        Table.Insert();
        Table.SetFieldValue(WordField, Line);
        Table.Post();
        ++Inserted;
    }
    Counter.Finish(Walked);
    return Inserted;
}

QString TWordData::GetClipboardText() const
{
    return FServices.Board ? FServices.Board->Text() : QString();
}

QStringList TWordData::SplitLines(const QString& Text)
{
    QStringList Lines;
    VisitLines(Text, [&Lines](QStringView Line) {
        Lines.append(Line.toString());
        return true;
    });
    return Lines;
}

// --- Exporting -----------------------------------------------------------------------------

bool TWordData::ExportRowsTo(const QString& FileName, const QList<qint32>& RowIDs, const TProgress& Progress)
{
    if (TrimBlanks(FileName).isEmpty())
        return false;
    CheckExportTarget(FileName);
    // Where each entry is, found once, so the export costs one pass however many rows it takes.
    FDataSet->CheckBrowseMode();
    QHash<qint32, int> RowOf;
    const int RowIDField = FieldOf(*FDataSet, QStringLiteral("RowID"));
    RowOf.reserve(FDataSet->RecordCount());
    for (int Row = FDataSet->RecordCount() - 1; Row >= 0; --Row)
        RowOf.insert(FDataSet->Value(Row, RowIDField).toInt(), Row); // the first of equal RowIDs wins

    // A collection of its own on a fresh working folder: it has no listeners, so its archive
    // gets no settings and no grid files; it removes the folder when it goes.
    TWordData Target(FreshWorkDir());
    Target.SetListLockWait(FListLockWaitMs);
    const int Total = static_cast<int>(RowIDs.size());
    TProgressCounter Counter(Progress, Total);
    for (int Done = 0; Done < Total; ++Done) {
        if (!Counter.Continue(Done))
            return false;
        const auto Found = RowOf.constFind(RowIDs.at(Done));
        if (Found != RowOf.constEnd())
            Target.AppendRecordAt(*this, Found.value());
    }
    Counter.Finish(Total);
    Target.SetModified(true); // an empty export still holds a list file
    return Target.SaveToFile(FileName);
}

bool TWordData::ExportTextTo(const QString& FileName, const QStringList& Words, const TProgress& Progress)
{
    if (TrimBlanks(FileName).isEmpty())
        return false;
    CheckExportTarget(FileName);
    // A list that another writer holds is not replaced by text under its feet.
    const TFileLock Lock = LockForWrite(FileName);
    const int Total = static_cast<int>(Words.size());
    TProgressCounter Counter(Progress, Total);
    QByteArray Text;
    for (int Done = 0; Done < Total; ++Done) {
        if (!Counter.Continue(Done))
            return false;
        Text += Words.at(Done).toUtf8();
        Text += "\r\n";
    }
    WriteWholeFile(FileName, Text);
    Counter.Finish(Total);
    return true;
}
