// SPDX-License-Identifier: GPL-3.0-or-later
#include "uMWord.h"

#include "Clock.h"
#include "Error.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "uINIFileForEXE.h"
#include "uLogHandler.h"
#include "uWaveFile.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

// Speech requests closer than this to the end of the previous one are dropped.
constexpr std::uint32_t SpeechGuard = 500;

// The word located after a list opens whenever the FirstWord setting that GetFirstWord reads is
// empty.
const QString DefaultFirstWord = QString::fromUtf8("海海");

// Puts the view back on the collection when opening a word list ends, also by an error, so
// the grid and the child are not left without rows for the rest of the session.
class TReattach
{
public:
    // The view is detached for the whole life of the scope, so it does not follow a table that
    // reloads inside it. The destructor attaches it again, which filters the whole table once.
    // This also happens when the scope is left by an exception.
    explicit TReattach(TWordView* View)
        : FView(View)
    {
        if (FView)
            FView->DetachSource();
    }
    ~TReattach()
    {
        if (FView)
            FView->AttachSource();
    }
    TReattach(const TReattach&) = delete;
    TReattach& operator=(const TReattach&) = delete;

private:
    // A QPointer reads null once the view object is destroyed, so a view that goes while the scope
    // is open is skipped by the destructor instead of being touched.
    QPointer<TWordView> FView;
};

} // namespace

// Makes and owns its own view, then delegates with no borrowed view.
TMWord::TMWord(std::unique_ptr<SpeechEngine> Voice, std::unique_ptr<SoundDevice> Player, const Clock& TickClock,
    TWordDataServices Services)
    : TMWord(std::make_unique<TWordView>(), nullptr, std::move(Voice), std::move(Player), TickClock, Services)
{ }

// Borrows a view made elsewhere; FOwnView stays empty, so nothing here deletes it.
TMWord::TMWord(TWordView* View, std::unique_ptr<SpeechEngine> Voice, std::unique_ptr<SoundDevice> Player,
    const Clock& TickClock, TWordDataServices Services)
    : TMWord(nullptr, View, std::move(Voice), std::move(Player), TickClock, Services)
{ }

// When OwnView is given it replaces View. Either way, a null view, voice or player fails the
// assertions before any member is used.
TMWord::TMWord(std::unique_ptr<TWordView> OwnView, TWordView* View, std::unique_ptr<SpeechEngine> Voice,
    std::unique_ptr<SoundDevice> Player, const Clock& TickClock, TWordDataServices Services)
    : FOwnView(std::move(OwnView))
    , FClock(TickClock)
    , FServices(Services)
{
    if (FOwnView) {
        FOwnView->setObjectName(QStringLiteral("cxGrid1DBTableView1"));
        View = FOwnView.get();
    }
    TUMBALO_ASSERT(View, QStringLiteral("Assertion failure"));
    TUMBALO_ASSERT(Voice && Player, QStringLiteral("Assertion failure"));
    FView = View;
    FPlayer = std::move(Player);
    FVoice = std::move(Voice);
    // The handler captures this, which is why the destructor clears it before the voice is
    // released.
    FVoice->SetFinishedHandler([this](const QString& Failure) { SpeechFinished(Failure); });
    // Runs last because it hands the new word data to FView, which must be set by now.
    CreateWordData();
}

// Order matters here. The clip is stopped while the player still exists. The view lets go of the
// word data only if it still holds ours. The owned view goes before the word data it points at.
TMWord::~TMWord()
{
    // A clip still playing would keep its temporary sound file beside the program.
    StopClip();
    FVoice->SetFinishedHandler({});
    if (FView && FView->WordData() == FWordData.get())
        FView->SetWordData(nullptr);
    FOwnView.reset();
    FWordData.reset();
    FVoice.reset();
    FPlayer.reset();
}

void TMWord::CreateWordData()
{
    const QString Dir = CreateWorkDir();
    // From here on every setting is read from and written to the list's working folder, so the
    // settings are packed into each word archive and come back with it.
    GlobalIniFileName = Dir + QStringLiteral("Tumbalo.ini");
    // GlobalIniFileName is set before TWordData is built, so anything reading settings from here
    // on uses the working folder's file.
    FWordData = std::make_unique<TWordData>(Dir, FServices);
    FView->SetWordData(FWordData.get());
}

// --- Walking ---------------------------------------------------------------------------------

bool TMWord::IsGridEmpty() const
{
    return !FView || FView->rowCount() == 0;
}

bool TMWord::HasCurrent()
{
    return FView && FView->FocusedRow() >= 0;
}

// Wraps at the end. With Count 3, focused row 2 moves to 0, and no focus (-1) also moves to 0.
// FocusedRow may itself first move a hidden cursor onto the first shown row.
void TMWord::Next()
{
    if (IsGridEmpty())
        return;
    const int Count = FView->rowCount();
    const int Row = FView->FocusedRow();
    FView->SetFocusedRow(Row < 0 || Row >= Count - 1 ? 0 : Row + 1);
}

// Wraps at the start. With Count 3, row 0 or no focus (-1) moves to row 2.
void TMWord::Prior()
{
    if (IsGridEmpty())
        return;
    const int Count = FView->rowCount();
    const int Row = FView->FocusedRow();
    FView->SetFocusedRow(Row <= 0 ? Count - 1 : Row - 1);
}

// --- The current entry -----------------------------------------------------------------------

QString TMWord::GetWordText()
{
    // HasCurrent goes through FocusedRow, which can move the table's cursor, so these getters are
    // not const.
    return HasCurrent() ? FWordData->CurrentWord() : QString();
}

std::uint32_t TMWord::GetBackColor()
{
    return HasCurrent() ? FWordData->CurrentBackColor() : TWordData::clBtnFace;
}

bool TMWord::HasClip()
{
    return HasCurrent() && FWordData->HasAudio();
}

bool TMWord::HasPicture()
{
    return HasCurrent() && FWordData->HasPhoto();
}

QImage TMWord::DisplayPicture()
{
    if (!HasPicture())
        return {};
    try {
        return FWordData->LoadPhoto();
    } catch (const std::exception&) {
        return {};
    }
}

// --- Speaking --------------------------------------------------------------------------------

void TMWord::SpeakCurrent()
{
    if (GetWordText().isEmpty())
        return;
    if (!FVoice->Speaking() && TicksBetween(FLastSpeakTick, FClock.TickCount()) > SpeechGuard) {
        try {
            StopClip();
            if (HasClip()) {
                PlayClipFile(FWordData->AudioFileName());
            } else {
                // Marked before Speak so that SpeechFinished can tell that the child's speech
                // ended, not the editor's.
                FUtterance = TUtterance::Child;
                FVoice->Speak(GetWordText());
            }
        } catch (const std::exception&) {
            // The child sees no message; the next request tries again.
            if (!FVoice->Speaking())
                FUtterance = TUtterance::None;
        }
    }
    FLastSpeakTick = FClock.TickCount();
}

void TMWord::SpeechFinished(const QString& Failure)
{
    // Reads and clears the marker in one step, so a second finish report for the same speech
    // matches neither branch.
    const TUtterance Finished = std::exchange(FUtterance, TUtterance::None);
    // For the child, the guard restarts when speech ends. Only editor speech shows its failure; a
    // failed child utterance stays silent.
    if (Finished == TUtterance::Child)
        FLastSpeakTick = FClock.TickCount(); // the guard counts from the end of speech
    else if (Finished == TUtterance::Editor && !Failure.isEmpty() && FServices.Boxes)
        FServices.Boxes->ShowError(Failure);
}

void TMWord::SpeakText()
{
    StopClip();
    FUtterance = TUtterance::Editor;
    // Unlike SpeakCurrent there is no guard. A failure clears the marker if nothing is speaking,
    // then reaches the caller.
    try {
        FVoice->Speak(GetWordText());
    } catch (const std::exception&) {
        if (!FVoice->Speaking())
            FUtterance = TUtterance::None;
        throw;
    }
}

void TMWord::PlayClip()
{
    // Every failure is swallowed: pressing play on a broken clip just does nothing.
    try {
        StopClip();
        if (HasClip())
            PlayClipFile(FWordData->AudioFileName());
    } catch (const std::exception&) { }
}

void TMWord::PlayClipFile(const QString& ClipFile)
{
    StopClip();
    if (FVoice->Speaking()) {
        FVoice->Stop();
        FUtterance = TUtterance::None;
    }
    // The player's name is set even when empty. An empty name means no clip was extracted, so a
    // later StopClip returns at once.
    const QString Name = TWordData::ExtractClip(ClipFile);
    FPlayer->SetFileName(Name);
    if (Name.isEmpty())
        return;
    FPlayer->Open();
    FPlayer->Play();
}

void TMWord::StopClip()
{
    // The name is cleared after the try even when stopping failed, so a later call does not try
    // the same file again.
    const QString Name = FPlayer->FileName();
    if (Name.isEmpty())
        return;
    try {
        FPlayer->Stop();
        FPlayer->Close();
        QFile::remove(Name);
    } catch (const std::exception&) {
        // A player that was already closed (after a recording) keeps its file.
    }
    FPlayer->SetFileName(QString());
}

// --- Recording -------------------------------------------------------------------------------

QString TMWord::TempWaveFileName()
{
    return ProgramFolder() + QStringLiteral("Temp.wav");
}

bool TMWord::StartRecording()
{
    try {
        StopClip();
        const QString FileName = TempWaveFileName();
        WriteWaveHeader(2, 16, FileName, 22050);
        // From here the player's name is Temp.wav. A StopClip before StopRecording would stop,
        // close and delete the recording.
        FPlayer->SetFileName(FileName);
        FPlayer->Open();
        FPlayer->StartRecording();
        return true;
    } catch (const std::exception&) {
        if (FServices.Boxes)
            FServices.Boxes->ShowError(QCoreApplication::translate("TMWord", "媒体设备初始化失败"),
                QCoreApplication::translate("TMWord", "错误"));
        return false;
    }
}

void TMWord::StopRecording()
{
    try {
        FPlayer->Stop();
        // Saved to the same file the header was written into. StoreClip then hands that file to
        // the current entry. If no row is focused, StoreClip throws, and that is reported as a
        // save error.
        FPlayer->Save(FPlayer->FileName());
        FPlayer->Close();
        StoreClip(TempWaveFileName());
    } catch (const std::exception&) {
        if (FServices.Boxes)
            FServices.Boxes->ShowError(QCoreApplication::translate("TMWord", "保存声音文件出错!"),
                QCoreApplication::translate("TMWord", "错误"));
        return;
    }
    if (FServices.Boxes)
        FServices.Boxes->ShowInformation(
            QCoreApplication::translate("TMWord", "声音录制完毕!"), QCoreApplication::translate("TMWord", "信息"));
}

void TMWord::StoreClip(const QString& FileName)
{
    if (!HasCurrent())
        throw Error(QCoreApplication::translate("TMWord", "There is no entry shown to keep the clip with."));
    FWordData->StoreAudio(FileName);
}

// --- Word lists ------------------------------------------------------------------------------

bool TMWord::OpenWordList(const QString& FileName)
{
    if (TWordData::TrimBlanks(FileName).isEmpty())
        return false;
    {
        // The braces end the scope, and so reattach the view, before LocateWord. The cursor then
        // moves over the filtered, attached view.
        TReattach Reattach(FView);
        LogHandler().Run(
            FileName, QStringLiteral("WordData.OpenFile"), [this](const QString& Name) { FWordData->OpenFile(Name); });
    }
    FWordData->LocateWord(GetFirstWord());
    return true;
}

QString TMWord::GetFirstWord() const
{
    const QString Word = TIniFileForEXE::ReadString(QStringLiteral("FirstWord"));
    return Word.isEmpty() ? DefaultFirstWord : Word;
}

int TMWord::ExportToFile(const QString& FileName, const TProgress& Progress)
{
    if (TWordData::TrimBlanks(FileName).isEmpty())
        return -1;
    // Any suffix but tlo, in any letter case, exports the shown words as text.
    if (QFileInfo(FileName).suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) != 0)
        return ExportText(FileName, Progress);
    // A filtered view exports only its shown rows. Example: with 120 records and 30 shown,
    // ExportRows writes those 30 and returns 30. When every record is shown, the whole list is
    // exported. Each path returns -1 on failure.
    if (FView->rowCount() != FWordData->DataSet().RecordCount())
        return ExportRows(FileName, Progress);
    return FWordData->ExportListTo(FileName) ? FWordData->DataSet().RecordCount() : -1;
}

int TMWord::ExportRows(const QString& FileName, const TProgress& Progress)
{
    const QList<qint32> RowIDs = FView->ShownRowIDs();
    return FWordData->ExportRowsTo(FileName, RowIDs, Progress) ? int(RowIDs.size()) : -1;
}

int TMWord::ExportText(const QString& FileName, const TProgress& Progress)
{
    const QStringList Words = FView->ShownWords();
    return FWordData->ExportTextTo(FileName, Words, Progress) ? int(Words.size()) : -1;
}

int TMWord::AppendFrom(const QString& FileName, const TProgress& Progress)
{
    return FWordData->AppendFromFile(FileName, Progress);
}

// --- Voices ----------------------------------------------------------------------------------

void TMWord::GetVoiceNames(QStringList& Strings)
{
    Strings.clear();
    try {
        for (const SpeechVoice& Voice : FVoice->Voices())
            Strings.append(Voice.Name);
    } catch (const std::exception&) {
        // No voices to choose from; speaking still tries (and is silent on failure).
        Strings.clear();
    }
}

int TMWord::CurrentVoiceIndex()
{
    const QString Current = FVoice->CurrentVoice();
    if (Current.isEmpty())
        return -1;
    QStringList Names;
    GetVoiceNames(Names);
    // Gives -1 as well when the current voice is not among the listed names.
    return static_cast<int>(Names.indexOf(Current));
}

bool TMWord::VoicesKnown() const
{
    return FVoice->VoicesKnown();
}

void TMWord::WhenVoicesKnown(std::function<void()> Known)
{
    FVoice->WhenVoicesKnown(std::move(Known));
}

void TMWord::SelectVoice(int Index)
{
    // A negative index is ignored, while one past the end throws with the installed count.
    if (Index < 0)
        return;
    const QList<SpeechVoice> Voices = FVoice->Voices();
    if (Index >= Voices.size())
        throw Error(QCoreApplication::translate("TMWord", "There is no voice number %1; %2 voices are installed.")
                        .arg(Index)
                        .arg(Voices.size()));
    FVoice->SelectVoice(Voices.at(Index).Name);
}

bool TMWord::VoiceFollowsText() const
{
    // Both this and FollowTextWithVoice treat the empty voice name as the state where no voice is
    // chosen.
    return FVoice->CurrentVoice().isEmpty();
}

void TMWord::FollowTextWithVoice()
{
    FVoice->SelectVoice(QString());
}
