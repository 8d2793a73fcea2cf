// The word collection's list files: opening a word archive into the working folder, saving
// the folder as an archive (with the list file brought up to date and a backup of the old
// archive), and the list's file name: untitled, taken by another copy, asked for.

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

void TWordData::OpenFile(const QString& Name)
{
    if (!SaveIfModified(true))
        return;
    ClearData();
    if (QFileInfo(Name).isFile()) {
        try {
            if (UnzipTo(FDataDir, Name)) {
                InitData();
                FAfterOpenNotifier->NotifyAll();
            }
        } catch (...) {
            // Whatever the broken archive left in the working folder goes, so that it cannot
            // end up in the archive of the list that stays open.
            ClearData();
            throw;
        }
    }
    FFileName = Name;
    FOwnsFileName = QFileInfo(Name).isFile();
    FModified = false;
}

bool TWordData::SaveIfModified(bool Ask)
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
        return WriteBack();
    } catch (const std::exception& Failure) {
        if (FServices.Boxes)
            FServices.Boxes->ShowError(ErrorText(Failure));
        return false;
    }
}

bool TWordData::WriteBack()
{
    if (QFileInfo(FFileName).isFile()) {
        const QString Backup = RemoveExt(FFileName) + QStringLiteral(".~lo");
        QFile::remove(Backup);
        QFile::copy(FFileName, Backup);
    }
    return SaveToFile(FFileName);
}

bool TWordData::SaveToFile(const QString& Name)
{
    if (Name.trimmed().isEmpty())
        return false;
    if (!RegisterZipComponent())
        return false;
    const bool WasModified = FModified;
    try {
        FBeforeSaveNotifier->NotifyAll();
        WriteListFile();
        // Marks the learning record could not write when they were given go in now.
        if (!FRecord->Flush())
            throw Error(FRecord->LastError());
        TWordArchive::PackFolder(FDataDir, Name);
    } catch (...) {
        // The archive was not written: the changes are still unsaved.
        FModified = FModified || WasModified;
        throw;
    }
    if (SameFile(Name, FFileName))
        FOwnsFileName = true;
    return true;
}

void TWordData::ClearData()
{
    if (FDataSet->Active())
        FDataSet->EmptyDataSet();
    else
        CreateEmptyTable();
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
