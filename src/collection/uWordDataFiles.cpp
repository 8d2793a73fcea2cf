// SPDX-License-Identifier: GPL-3.0-or-later
// The word collection's list files: opening a word archive into the working folder, saving
// the folder as an archive (with the list file brought up to date and a backup of the old
// archive), the list's lock for writers, and the list's file name: untitled, taken by another
// copy, asked for.

#include "uWordData.h"

#include "Error.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "uEncrypt.h"
#include "uPathUtils.h"
#include "uWordArchive.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <map>
#include <memory>

namespace {

QString BackupName(const QString& Name)
{
    return RemoveExt(Name) + QStringLiteral(".~lo");
}

// The lock file of the list Name: hidden beside it, in the folder as the system names it, so
// that every way of writing the folder's name meets the same lock.
QString ListLockName(const QString& Name)
{
    const QFileInfo Info(Name);
    QString Folder = QFileInfo(Info.absolutePath()).canonicalFilePath();
    if (Folder.isEmpty())
        Folder = Info.absolutePath();
    return Folder + QStringLiteral("/.") + Info.fileName() + QStringLiteral(".lock");
}

} // namespace

TFileLock TWordData::LockForWrite(const QString& Name) const
{
    TFileLock Lock;
    if (HoldsListLock(Name))
        return Lock;
    switch (Lock.Lock(ListLockName(Name), FListLockWaitMs)) {
    case TFileLock::TResult::Locked:
        // No other writer is saving this list now: what a save left behind is a leftover of
        // one that was killed.
        TWordArchive::RemoveLeftovers(Name);
        TWordArchive::RemoveLeftovers(BackupName(Name));
        break;
    case TFileLock::TResult::Busy:
        throw Error(QCoreApplication::translate("TWordData",
            "The word list \"%1\" is being changed by another program%2; it was left as it is. "
            "Try again once that program has closed the list.")
                        .arg(Name, Lock.Holder().isEmpty() ? QString() : QStringLiteral(" (%1)").arg(Lock.Holder())));
    case TFileLock::TResult::Unavailable:
        break;
    }
    return Lock;
}

bool TWordData::HoldsListLock(const QString& Name) const
{
    return FListLock.IsLocked() && FListLock.Path() == ListLockName(Name);
}

void TWordData::OpenFile(const QString& Name, TListAccess Access)
{
    if (!SaveIfModified(true))
        return;
    // Taken before anything changes: a list that another writer holds leaves this one open.
    TFileLock Lock;
    if (Access == TListAccess::Write && QFileInfo(Name).isFile())
        Lock = LockForWrite(Name);
    ClearData();
    if (QFileInfo(Name).isFile()) {
        try {
            if (UnzipListTo(Name)) {
                InitData();
                FAfterOpenNotifier->NotifyAll();
            }
        } catch (...) {
            // Whatever the broken archive left in the working folder goes, so that it cannot
            // end up in the archive of the list that stays open.
            ClearData();
            ReloadOwnFile();
            throw;
        }
    }
    FFileName = Name;
    FOwnsFileName = QFileInfo(Name).isFile();
    FModified = false;
    if (Lock.IsLocked())
        FListLock = std::move(Lock);
    else if (Access == TListAccess::Read || !HoldsListLock(Name))
        FListLock.Unlock();
}

void TWordData::ReloadOwnFile()
{
    if (!FOwnsFileName || !QFileInfo(FFileName).isFile())
        return;
    try {
        if (UnzipListTo(FFileName)) {
            InitData();
            FAfterOpenNotifier->NotifyAll();
        }
    } catch (...) {
        ClearData();
    }
    FModified = false;
}

QString TWordData::BackupNameOf(const QString& Name)
{
    return BackupName(Name);
}

bool TWordData::ListOpens(const QString& Name)
{
    if (!QFileInfo(Name).isFile())
        return false;
    bool Created = false;
    const QString Dir = CreateWorkDir(&Created);
    if (!Created)
        return false;
    try {
        TWordData Probe(Dir);
        Probe.OpenFile(Name, TListAccess::Read);
        return true;
    } catch (...) {
        DeleteDirectory(Dir); // when the probe itself could not be made
        return false;
    }
}

bool TWordData::SaveIfModified(bool Ask, const TProgress& Progress)
{
    if (!FModified)
        return true;
    if (Ask) {
        const auto Answer = FServices.Boxes ? FServices.Boxes->Confirm(QCoreApplication::translate(
                                "TWordData", "The current file has been modified, do you want to save it?"))
                                            : MessageBoxes::Answer::Cancel;
        if (Answer == MessageBoxes::Answer::Cancel)
            return false;
        if (Answer == MessageBoxes::Answer::No)
            return true;
    }
    if (!EnsureFileName())
        return false;
    try {
        return WriteBack(Progress);
    } catch (const std::exception& Failure) {
        if (FServices.Boxes)
            FServices.Boxes->ShowError(ErrorText(Failure));
        return false;
    }
}

bool TWordData::WriteBack(const TProgress& Progress)
{
    if (FFileName.trimmed().isEmpty())
        return false;
    // From its first write on, the list stays this collection's until it is closed.
    if (TFileLock Lock = LockForWrite(FFileName); Lock.IsLocked())
        FListLock = std::move(Lock);
    // A list whose own name is its backup's name ("Words.~lo") gets no backup: making one
    // would remove the list before it is written.
    if (const QString Backup = BackupName(FFileName); QFileInfo(FFileName).isFile() && !SameFile(Backup, FFileName))
        TWordArchive::BackUpArchive(FFileName, Backup);
    return SaveToFile(FFileName, Progress);
}

bool TWordData::SaveToFile(const QString& Name, const TProgress& Progress)
{
    if (Name.trimmed().isEmpty())
        return false;
    if (!RegisterZipComponent())
        return false;
    const TFileLock Lock = LockForWrite(Name);
    const bool WasModified = FModified;
    try {
        FBeforeSaveNotifier->NotifyAll();
        WriteListFile();
        // Marks the learning record could not write when they were given go in now.
        if (!FRecord->Flush())
            throw Error(FRecord->LastError());
        const TFolderStamps Packed = TWordArchive::PackFolder(FDataDir, Name, Progress, FMedia->Archive());
        // The list lives in the new archive from now on: what is still packed is copied from
        // there by the next save, and the old archive (the backup now) is let go.
        if (SameFile(Name, FFileName) && FMedia->Archive()) {
            try {
                FMedia->Archive()->Reopen(Name, Packed);
            } catch (const std::exception&) {
                // The old archive stays open and serves as well; it is only kept longer.
            }
        }
    } catch (...) {
        // The archive was not written: the changes are still unsaved.
        FModified = FModified || WasModified;
        throw;
    }
    if (SameFile(Name, FFileName))
        FOwnsFileName = true;
    return true;
}

bool TWordData::ExportListTo(const QString& FileName)
{
    if (TrimBlanks(FileName).isEmpty())
        return false;
    CheckExportTarget(FileName);
    // Writing the archive brings the list file up to date and clears the flag, but the list's
    // own archive still lacks the changes: they must still be saved (or asked about).
    const bool WasModified = FModified;
    const bool Written = SaveToFile(FileName);
    FModified = WasModified;
    return Written;
}

void TWordData::CheckExportTarget(const QString& FileName) const
{
    if (!FFileName.isEmpty() && SameFile(FileName, FFileName))
        throw Error(QCoreApplication::translate("TWordData",
            "The list cannot be exported into its own file \"%1\": that would replace the "
            "list. Choose another file name.")
                        .arg(FileName));
}

void TWordData::ClearData()
{
    if (FDataSet->Active())
        FDataSet->EmptyDataSet();
    else
        CreateEmptyTable();
    FMedia->StopUnpacking();
    RecreateDirectory(FDataDir);
    FMedia->Scan();
    FRecord->Clear();
}

bool TWordData::UnzipTo(const QString& Dir, const QString& ZipFile)
{
    if (!RegisterZipComponent())
        return false;
    TWordArchive::UnpackArchive(ZipFile, Dir);
    return true;
}

bool TWordData::UnzipListTo(const QString& ZipFile)
{
    if (!RegisterZipComponent())
        return false;
    // The list file and the settings now, the pictures and clips behind the first screen.
    auto Reader = std::make_unique<TArchiveReader>(ZipFile, FDataDir);
    QList<int> Later;
    for (int Entry = 0; Entry < Reader->Count(); ++Entry) {
        if (TMediaStore::IsMediaFileName(Reader->Name(Entry)))
            Later.append(Entry);
        else
            Reader->Unpack(Entry);
    }
    FMedia->UnpackLater(std::move(Reader), Later);
    return true;
}

QStringList TWordData::TakeDamagedMediaWords()
{
    QStringList Words;
    const auto Damaged = FMedia->DamagedRowIDs();
    if (Damaged.empty() || !FDataSet->Active())
        return Words;
    const TDataTable& Table = *FDataSet;
    const int RowIDField = Table.FieldIndex(QStringLiteral("RowID"));
    const int WordField = Table.FieldIndex(QStringLiteral("Word"));
    if (RowIDField < 0 || WordField < 0)
        return Words;
    std::map<qint32, int> Rows;
    for (int Row = 0; Row < Table.RecordCount(); ++Row)
        Rows.emplace(Table.Value(Row, RowIDField).toInt(), Row);
    for (const auto& [RowID, Photo] : Damaged) {
        // An entry deleted since takes its picture and clip with it: nothing to tell.
        if (const auto Found = Rows.find(RowID); Found != Rows.end()) {
            const QString Word = TrimBlanks(Table.Value(Found->second, WordField).toString());
            if (!Words.contains(Word))
                Words.append(Word);
        }
    }
    return Words;
}

bool TWordData::RegisterZipComponent()
{
    FZipRegistered = true;
    return true;
}

bool TWordData::IsUntitled() const
{
    if (FFileName.isEmpty() || QFileInfo(FFileName).isFile())
        return false;
    const QString Name = FFileName.section(QLatin1Char('/'), -1).section(QLatin1Char('\\'), -1);
    return Name.startsWith(QStringLiteral("Untitle"));
}

bool TWordData::FileNameTakenByOther() const
{
    return !FOwnsFileName && !FFileName.isEmpty() && QFileInfo(FFileName).isFile();
}

bool TWordData::EnsureFileName()
{
    if (FileNameTakenByOther())
        FFileName = NewUntitledName();
    if (!IsUntitled())
        return true;
    const QString Name = AskSaveFileName(QCoreApplication::translate("TWordData", "Tumbalo(*.tlo)|*.tlo"));
    if (Name.isEmpty())
        return false;
    FFileName = Name;
    return true;
}

QString TWordData::ListFileName() const
{
    return FDataDir + QLatin1String(ListFileEntryName);
}

void TWordData::LoadListFile()
{
    // The same limit as in an archive: an unpacked list folder chosen for an import may hold
    // anything under the list file's name.
    const QByteArray Text = TFrmEncrypt::LoadFileAsText(ListFileName(), qint64(TArchiveLimits().MaxListFileSize));
    const QByteArray Plain = TFrmEncrypt::DecryptText(Text);
    TControlsDisabled Quiet(*FDataSet);
    FDataSet->LoadFromXml(Plain);
}

void TWordData::WriteListFile()
{
    if (!FModified)
        return;
    const QByteArray Cipher = TFrmEncrypt::EncryptText(SaveToXmlText());
    TFrmEncrypt::SaveTextToFile(Cipher, ListFileName());
    FModified = false;
}

QByteArray TWordData::SaveToXmlText()
{
    return FDataSet->SaveToXml();
}

QString TWordData::AskSaveFileName(const QString& Filter)
{
    if (!FServices.Dialogs)
        return {};
    return FServices.Dialogs->GetSaveFileName(Filter, QStringLiteral("tlo"), ProgramFolder(), FFileName);
}
