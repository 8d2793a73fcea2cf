// SPDX-License-Identifier: GPL-3.0-or-later
#include "WordPresenter.h"

#include "Clock.h"
#include "Error.h"
#include "FileDialogs.h"
#include "LogHandler.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "WaveFile.h"
#include "WordView.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <exception>
#include <utility>

namespace {

// Speech requests closer than this to the end of the previous one are dropped.
constexpr std::uint32_t SpeechGuard = 500;

// The entry openWordList looks for after a load when the list's settings name no first word (see
// getFirstWord).
const QString DefaultFirstWord = QString::fromUtf8("海海");

// Puts the view back on the collection when opening a word list ends, also by an error, so
// the grid and the child are not left without rows for the rest of the session.
class Reattach
{
public:
    // Detaching in the constructor and attaching in the destructor ties both to one scope, so the
    // view is attached again even when opening throws, since the destructor runs during unwinding.
    explicit Reattach(WordView* view)
        : m_view(view)
    {
        if (m_view)
            m_view->detachSource();
    }
    ~Reattach()
    {
        // QPointer turns null when the view is destroyed meanwhile, and then reattaching is
        // skipped.
        if (m_view)
            m_view->attachSource();
    }
    Reattach(const Reattach&) = delete;
    Reattach& operator=(const Reattach&) = delete;

private:
    QPointer<WordView> m_view;
};

} // namespace

// Delegates to the private constructor with a new view that the presenter owns and no caller view.
WordPresenter::WordPresenter(WordList& list, std::unique_ptr<SpeechEngine> voice, std::unique_ptr<SoundDevice> player,
    const Clock& tickClock, PresenterServices services)
    : WordPresenter(
        list, std::make_unique<WordView>(), nullptr, std::move(voice), std::move(player), tickClock, services)
{ }

// Delegates with no owned view, so the caller's view is only walked and never freed here.
WordPresenter::WordPresenter(WordList& list, WordView* view, std::unique_ptr<SpeechEngine> voice,
    std::unique_ptr<SoundDevice> player, const Clock& tickClock, PresenterServices services)
    : WordPresenter(list, nullptr, view, std::move(voice), std::move(player), tickClock, services)
{ }

// Shared construction: an owned view, when there is one, replaces view. The assertions run before
// the engine and player are moved into members, so a failing assertion leaves them with their
// parameters. Only then are speech notices hooked up and the list shown in the view.
WordPresenter::WordPresenter(WordList& list, std::unique_ptr<WordView> ownView, WordView* view,
    std::unique_ptr<SpeechEngine> voice, std::unique_ptr<SoundDevice> player, const Clock& tickClock,
    PresenterServices services)
    : m_wordList(list)
    , m_ownView(std::move(ownView))
    , m_clock(tickClock)
    , m_services(services)
{
    if (m_ownView) {
        m_ownView->setObjectName(QStringLiteral("entryGridView"));
        view = m_ownView.get();
    }
    TUMBALO_ASSERT(view, QStringLiteral("Assertion failure"));
    TUMBALO_ASSERT(voice && player, QStringLiteral("Assertion failure"));
    m_view = view;
    m_player = std::move(player);
    m_voice = std::move(voice);
    // The handler captures this; the destructor clears it before the engine is reset.
    m_voice->setFinishedHandler([this](const QString& failure) { speechFinished(failure); });
    m_view->setWordList(&m_wordList);
}

// stopClip comes first because it needs the player, which is reset last. The own view goes before
// the engine and the player.
WordPresenter::~WordPresenter()
{
    // A clip still playing would keep its temporary sound file beside the program.
    stopClip();
    m_voice->setFinishedHandler({});
    // The list is taken off only while the view still shows this presenter's list, so a view given
    // another list meanwhile keeps it.
    if (m_view && m_view->wordList() == &m_wordList)
        m_view->setWordList(nullptr);
    m_ownView.reset();
    m_voice.reset();
    m_player.reset();
}

// --- Walking ---------------------------------------------------------------------------------

bool WordPresenter::isGridEmpty() const
{
    // A destroyed view (a null QPointer) counts as empty, so walking then leaves the focus alone.
    return !m_view || m_view->rowCount() == 0;
}

bool WordPresenter::hasCurrent()
{
    return m_view && m_view->focusedRow() >= 0;
}

// Wraps forward: with 3 rows, row 2 goes to 0, row -1 (nothing focused) goes to 0, and row 1 goes
// to 2.
WordEntry WordPresenter::next()
{
    if (!isGridEmpty()) {
        const int count = m_view->rowCount();
        const int row = m_view->focusedRow();
        m_view->setFocusedRow(row < 0 || row >= count - 1 ? 0 : row + 1);
    }
    return currentEntry();
}

// Wraps backward: with 3 rows, row 0 and row -1 both go to 2, and row 2 goes to 1.
WordEntry WordPresenter::prior()
{
    if (!isGridEmpty()) {
        const int count = m_view->rowCount();
        const int row = m_view->focusedRow();
        m_view->setFocusedRow(row <= 0 ? count - 1 : row - 1);
    }
    return currentEntry();
}

// --- The current entry -----------------------------------------------------------------------

static_assert(WordEntry::NoColor == WordList::ClBtnFace);

// Reads the word list's current record, which is the focused row whenever hasCurrent holds.
// Picture and clip names are filled in only when the list reports the files present.
WordEntry WordPresenter::currentEntry()
{
    WordEntry entry;
    if (!hasCurrent())
        return entry;
    entry.word = m_wordList.currentWord();
    entry.backColor = m_wordList.currentBackColor();
    if (m_wordList.hasPhoto())
        entry.pictureFile = m_wordList.photoFileName();
    if (m_wordList.hasAudio())
        entry.clipFile = m_wordList.audioFileName();
    return entry;
}

QString WordPresenter::getWordText()
{
    return hasCurrent() ? m_wordList.currentWord() : QString();
}

std::uint32_t WordPresenter::getBackColor()
{
    return hasCurrent() ? m_wordList.currentBackColor() : WordList::ClBtnFace;
}

bool WordPresenter::hasClip()
{
    return hasCurrent() && m_wordList.hasAudio();
}

bool WordPresenter::hasPicture()
{
    return hasCurrent() && m_wordList.hasPhoto();
}

// A picture that fails to load gives the same null image as no picture, so the caller never sees
// the exception.
QImage WordPresenter::displayPicture()
{
    if (!hasPicture())
        return {};
    try {
        return m_wordList.loadPhoto();
    } catch (const std::exception&) {
        return {};
    }
}

// --- Speaking --------------------------------------------------------------------------------

void WordPresenter::speak(const WordEntry& entry)
{
    if (entry.isEmpty())
        return;
    // Both conditions must hold: the engine is silent and more than SpeechGuard ticks have passed.
    // With the last tick at 1000, a request at 1400 (400 elapsed) is dropped, while one at 1600
    // (600) goes ahead. Child is set before speaking so that speechFinished restarts the guard
    // when the word ends.
    if (!m_voice->speaking() && ticksBetween(m_lastSpeakTick, m_clock.tickCount()) > SpeechGuard) {
        try {
            stopClip();
            if (!entry.clipFile.isEmpty()) {
                playClipFile(entry.clipFile);
            } else {
                m_utterance = Utterance::Child;
                m_voice->speak(entry.word);
            }
        } catch (const std::exception&) {
            // The child sees no message; the next request tries again.
            if (!m_voice->speaking())
                m_utterance = Utterance::None;
        }
    }
    // Runs for dropped requests too. For requests at 1000 (spoken), 1300 and 1600, the one at 1600
    // is only 300 after 1300, so it is dropped as well.
    m_lastSpeakTick = m_clock.tickCount();
}

void WordPresenter::speechFinished(const QString& failure)
{
    // std::exchange reads and clears in one step, so a second notice, or one for a word that was
    // cut off, finds None and does nothing.
    const Utterance finished = std::exchange(m_utterance, Utterance::None);
    if (finished == Utterance::Child)
        m_lastSpeakTick = m_clock.tickCount(); // the guard counts from the end of speech
    else if (finished == Utterance::Editor && !failure.isEmpty() && m_services.boxes)
        m_services.boxes->showError(failure);
}

// Editor is set before speak so a failure reported later reaches the message boxes. If speak
// throws and the engine is silent, the mark is cleared, and the exception is passed on to the
// caller.
void WordPresenter::speakText()
{
    stopClip();
    m_utterance = Utterance::Editor;
    try {
        m_voice->speak(getWordText());
    } catch (const std::exception&) {
        if (!m_voice->speaking())
            m_utterance = Utterance::None;
        throw;
    }
}

// Unlike speak, this neither reads nor moves m_lastSpeakTick, and it swallows every failure.
void WordPresenter::playClip()
{
    try {
        stopClip();
        if (hasClip())
            playClipFile(m_wordList.audioFileName());
    } catch (const std::exception&) { }
}

// Clearing m_utterance here means a notice about the cut-off word neither restarts the guard nor
// shows a failure.
void WordPresenter::playClipFile(const QString& clipFile)
{
    stopClip();
    if (m_voice->speaking()) {
        m_voice->stop();
        m_utterance = Utterance::None;
    }
    // The player is given the name even when it is empty, so after a failed extraction it holds no
    // file and a later stopClip returns at once.
    const QString name = WordList::extractClip(clipFile);
    m_player->setFileName(name);
    if (name.isEmpty())
        return;
    m_player->open();
    m_player->play();
}

// A player holding no file name counts as idle. The temporary file is removed only after stop and
// close have both succeeded.
void WordPresenter::stopClip()
{
    const QString name = m_player->fileName();
    if (name.isEmpty())
        return;
    try {
        m_player->stop();
        m_player->close();
        QFile::remove(name);
    } catch (const std::exception&) {
        // A player that was already closed (after a recording) keeps its file.
    }
    // The name is cleared even after a failure, so the next stopClip returns at once instead of
    // retrying.
    m_player->setFileName(QString());
}

// --- Recording -------------------------------------------------------------------------------

QString WordPresenter::tempWaveFileName()
{
    // Every recording uses the same file, and writeWaveHeader replaces it, so each recording
    // overwrites the last.
    return programFolder() + QStringLiteral("Temp.wav");
}

bool WordPresenter::startRecording()
{
    try {
        stopClip();
        const QString fileName = tempWaveFileName();
        // Two channels of 16 bits give a block align of 4 bytes and a byte rate of 22050 × 4 =
        // 88200 per second. stopClip runs first so a playing clip's temporary file is deleted
        // before the player takes the new name.
        writeWaveHeader(2, 16, fileName, 22050);
        m_player->setFileName(fileName);
        m_player->open();
        m_player->startRecording();
        return true;
    } catch (const std::exception&) {
        if (m_services.boxes)
            m_services.boxes->showError(QCoreApplication::translate("WordPresenter", "媒体设备初始化失败"),
                QCoreApplication::translate("WordPresenter", "错误"));
        return false;
    }
}

// Any throwing step skips the rest, including storeClip, so a failed save keeps no clip. The
// information box appears only after every step has succeeded.
void WordPresenter::stopRecording()
{
    try {
        m_player->stop();
        m_player->save(m_player->fileName());
        m_player->close();
        storeClip(tempWaveFileName());
    } catch (const std::exception&) {
        if (m_services.boxes)
            m_services.boxes->showError(QCoreApplication::translate("WordPresenter", "保存声音文件出错!"),
                QCoreApplication::translate("WordPresenter", "错误"));
        return;
    }
    if (m_services.boxes)
        m_services.boxes->showInformation(QCoreApplication::translate("WordPresenter", "声音录制完毕!"),
            QCoreApplication::translate("WordPresenter", "信息"));
}

// Checked here, before the list is touched, so a recording never lands on a record the view does
// not show.
void WordPresenter::storeClip(const QString& fileName)
{
    if (!hasCurrent())
        throw Error(QCoreApplication::translate("WordPresenter", "There is no entry shown to keep the clip with."));
    m_wordList.storeAudio(fileName);
}

// --- Word lists ------------------------------------------------------------------------------

bool WordPresenter::openWordList(const QString& fileName)
{
    // A blank name returns false before any question is asked. The Reattach block ends before
    // locateWord, so the view is attached again when the first word is looked up.
    if (WordList::trimBlanks(fileName).isEmpty())
        return false;
    if (!saveIfModified(true))
        return true; // the adult chose to stay with the list
    {
        Reattach reattach(m_view);
        logHandler().run(
            fileName, QStringLiteral("WordData.OpenFile"), [this](const QString& name) { m_wordList.openFile(name); });
    }
    m_wordList.locateWord(getFirstWord());
    return true;
}

// An unmodified list gives true without asking. Without a boxes service the answer is Cancel, so
// the caller stops. No gives true without saving, and Yes goes on to save.
bool WordPresenter::saveIfModified(bool ask, const Progress& progress)
{
    if (!m_wordList.modified())
        return true;
    if (ask) {
        const auto answer = m_services.boxes ? m_services.boxes->confirm(QCoreApplication::translate(
                                "WordPresenter", "The current file has been modified, do you want to save it?"))
                                             : MessageBoxes::Answer::Cancel;
        if (answer == MessageBoxes::Answer::Cancel)
            return false;
        if (answer == MessageBoxes::Answer::No)
            return true;
    }
    if (!ensureFileName())
        return false;
    try {
        // The list's own result is passed through. An exception is turned into a shown message and
        // false, so the caller stops.
        return m_wordList.saveChanges(progress);
    } catch (const std::exception& failure) {
        if (m_services.boxes)
            m_services.boxes->showError(errorText(failure));
        return false;
    }
}

bool WordPresenter::ensureFileName()
{
    if (!m_wordList.needsName())
        return true;
    const QString name = askSaveFileName(QCoreApplication::translate("WordPresenter", "Tumbalo(*.tlo)|*.tlo"));
    if (name.isEmpty())
        return false;
    m_wordList.setFileName(name);
    return true;
}

QString WordPresenter::askSaveFileName(const QString& filter)
{
    if (!m_services.dialogs)
        return {};
    // The dialog starts in the program's folder, with the list's current file name proposed.
    return m_services.dialogs->getSaveFileName(filter, QStringLiteral("tlo"), programFolder(), m_wordList.fileName());
}

QString WordPresenter::getFirstWord() const
{
    const QString word = m_wordList.settings().firstWord();
    return word.isEmpty() ? DefaultFirstWord : word;
}

// "words.TXT" goes to exportText. "a.TLO" counts as ".tlo" because the comparison ignores case. A
// row count below the record count means some entries are hidden, so only the shown rows go out.
// Otherwise the whole list is written and the record count is returned.
int WordPresenter::exportToFile(const QString& fileName, const Progress& progress)
{
    if (WordList::trimBlanks(fileName).isEmpty())
        return -1;
    if (QFileInfo(fileName).suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) != 0)
        return exportText(fileName, progress);
    if (m_view->rowCount() != m_wordList.dataSet().recordCount())
        return exportRows(fileName, progress);
    return m_wordList.exportListTo(fileName) ? m_wordList.dataSet().recordCount() : -1;
}

int WordPresenter::exportRows(const QString& fileName, const Progress& progress)
{
    const QList<qint32> rowIds = m_view->shownRowIds();
    // On success the count is the number of shown row ids handed over.
    return m_wordList.exportRowsTo(fileName, rowIds, progress) ? int(rowIds.size()) : -1;
}

int WordPresenter::exportText(const QString& fileName, const Progress& progress)
{
    const QStringList words = m_view->shownWords();
    return m_wordList.exportTextTo(fileName, words, progress) ? int(words.size()) : -1;
}

int WordPresenter::appendFrom(const QString& fileName, const Progress& progress)
{
    return m_wordList.appendFromFile(fileName, progress);
}

// --- Voices ----------------------------------------------------------------------------------

void WordPresenter::getVoiceNames(QStringList& strings)
{
    // Cleared at the start and again on failure, so a listing that throws partway leaves no
    // partial list.
    strings.clear();
    try {
        for (const SpeechVoice& voice : m_voice->voices())
            strings.append(voice.name);
    } catch (const std::exception&) {
        // No voices to choose from; speaking still tries (and is silent on failure).
        strings.clear();
    }
}

// indexOf gives -1 for a name that is not listed, and an empty name returns -1 before the voices
// are listed at all.
int WordPresenter::currentVoiceIndex()
{
    const QString current = m_voice->currentVoice();
    if (current.isEmpty())
        return -1;
    QStringList names;
    getVoiceNames(names);
    return static_cast<int>(names.indexOf(current));
}

bool WordPresenter::voicesKnown() const
{
    return m_voice->voicesKnown();
}

void WordPresenter::whenVoicesKnown(std::function<void()> known)
{
    m_voice->whenVoicesKnown(std::move(known));
}

void WordPresenter::selectVoice(int index)
{
    if (index < 0)
        return;
    // The voices are read once, so the bounds check and the chosen name come from the same list.
    // With 3 voices, index 3 raises the Error naming 3 and 3 and selects nothing.
    const QList<SpeechVoice> voices = m_voice->voices();
    if (index >= voices.size())
        throw Error(
            QCoreApplication::translate("WordPresenter", "There is no voice number %1; %2 voices are installed.")
                .arg(index)
                .arg(voices.size()));
    m_voice->selectVoice(voices.at(index).name);
}

bool WordPresenter::voiceFollowsText() const
{
    // An empty current voice is the engine's state of following the text, and followTextWithVoice
    // sets it by selecting the empty name.
    return m_voice->currentVoice().isEmpty();
}

void WordPresenter::followTextWithVoice()
{
    m_voice->selectVoice(QString());
}
