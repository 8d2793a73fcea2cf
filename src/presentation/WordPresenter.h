// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Progress.h"
#include "WordEntry.h"
#include "WordList.h"

#include <QImage>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>

class Clock;
class FileDialogs;
class MessageBoxes;
class SoundDevice;
class SpeechEngine;
class WordView;

// The word presenter: stands between the windows and the word list. It walks the entries in
// the order of the word view (the editor's grid rows), reports the current entry's text,
// colour and picture, speaks it (its recorded clip when it has one, else its word by
// text-to-speech), records clips, lists and selects voices, opens word lists and exports the
// shown entries. One presenter serves the play window, the editor and the audio clip window.
//
// Ownership: the presenter walks a word list it is given, which must outlive it, and owns the
// speech engine, the sound device (its hidden player and recorder) and the word view it walks,
// which the editor's grid shows (a view given by the caller instead is only walked, and must
// outlive the presenter). Creating it shows the list in the view. Destroying it takes the list
// off the view, frees its own view (so whoever shows it lets go of the presenter before the
// rest goes), then the engine, then the player.
//
// The current entry is the view's focused row (see WordView: when the table's current record
// is hidden, the first shown row takes the focus). With no rows shown there is no current
// entry: no text, the button-face colour, no picture, no clip, nothing spoken.
//
// Errors: what the child sets off (speakCurrent, playClip, stopClip) swallows every failure of
// the speech and sound services silently; recording reports through the message boxes with the
// program's own texts; the rest raises Error to the window that asked.
// The platform services the presenter asks the user through: the confirmation before unsaved
// changes are dropped and the messages of a failed save or recording (boxes), the name dialog
// of an untitled list (dialogs). A missing service behaves as a user who cancels: no answer,
// no name.
struct PresenterServices
{
    MessageBoxes* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
};

class WordPresenter
{
public:
    // The presenter makes its own word view of list, named as the editor's form names the grid's
    // table view ("entryGridView"). The list, the clock and the services (message boxes for
    // the recording messages and the list's questions, file dialogs for its name) must outlive
    // the presenter.
    WordPresenter(WordList& list, std::unique_ptr<SpeechEngine> voice, std::unique_ptr<SoundDevice> player,
        const Clock& tickClock, PresenterServices services = {});
    // The presenter walks view, which the caller owns (a presenter studied without an editor).
    // view must not be missing (an AssertionError before anything is made).
    WordPresenter(WordList& list, WordView* view, std::unique_ptr<SpeechEngine> voice,
        std::unique_ptr<SoundDevice> player, const Clock& tickClock, PresenterServices services = {});
    ~WordPresenter();
    WordPresenter(const WordPresenter&) = delete;
    WordPresenter& operator=(const WordPresenter&) = delete;

    // --- Walking -----------------------------------------------------------------------------

    // The next row of the view, the first after the last (or when nothing is focused); nothing
    // moves when the view shows no rows. Gives the entry then current.
    WordEntry next();
    // The previous row, the last before the first (or when nothing is focused).
    WordEntry prior();
    bool isGridEmpty() const;
    // The millisecond clock the presenter's guards run on; the clip window times recordings
    // with it.
    const Clock& tickClock() const { return m_clock; }

    // --- The current entry -------------------------------------------------------------------

    // The current entry as a value: its word, colour, and the files of its picture and clip
    // (whether they are there is asked of the disk now). Empty without an entry.
    WordEntry currentEntry();

    // The Word without blanks and control characters at both ends; empty without an entry.
    QString getWordText();
    // 0x00BBGGRR, or the button-face value when the entry has no colour or there is no entry.
    std::uint32_t getBackColor();
    bool hasClip();
    bool hasPicture();
    // The entry's picture, decoded; a null image when it has none or when its file cannot be
    // read as a picture (the play screen then shows no picture rather than an error).
    QImage displayPicture();

    // --- Speaking ----------------------------------------------------------------------------

    // The play window's speech request. Nothing without a word. Otherwise, unless a word is
    // still being spoken or less than 500 ms passed since the previous request with a word
    // (unsigned 32-bit milliseconds), stops any clip and plays the entry's clip or, without
    // one, starts speaking the word; speaking goes on while the window does. Every failure is
    // swallowed. In both cases the guard then starts anew from the clock, so each dropped
    // request pushes it, and once a word has been heard to its end, from the end of the word,
    // as it always counted from the end of speech.
    //
    // A word being spoken is let finish: a new entry shown meanwhile does not cut it off, and
    // its own request falls inside the guard.
    void speakCurrent() { speak(currentEntry()); }
    // The same for entry, as the play window shows it.
    void speak(const WordEntry& entry);
    // Starts speaking the current word by text-to-speech, cutting off a word still being
    // spoken (a clip is stopped first). Errors seen at once reach the caller; a failure while
    // speaking is shown through the message boxes.
    void speakText();
    // The editor's and audio clip window's play button: the entry's clip, never text-to-speech,
    // without touching the speech guard. Failures are swallowed.
    void playClip();
    // Stops any clip and any word being spoken, then plays the stored clip clipFile through
    // the temporary sound file in the program's folder. A clip without a usable trailer plays nothing. Errors reach the
    // caller.
    void playClipFile(const QString& clipFile);
    // Brings the player back to idle: when it holds a file, stops it, closes it and deletes the
    // file; a failing step skips the rest and is swallowed; the player then holds no file.
    void stopClip();

    // --- Recording ---------------------------------------------------------------------------

    // The recording file: the program's folder + "Temp.wav".
    static QString tempWaveFileName();
    // Stops any clip, writes the 44-byte wave header (stereo, 16 bits, 22050 Hz) to the
    // recording file and starts recording into it. On failure shows "媒体设备初始化失败"
    // (caption "错误") and gives false.
    bool startRecording();
    // Stops, saves and closes the recording and keeps it as the current entry's clip, then
    // shows "声音录制完毕!" (caption "信息"); on any failure shows "保存声音文件出错!" (caption
    // "错误") instead and keeps nothing. The player keeps the recording file's name.
    void stopRecording();
    // Keeps the sound file fileName as the current entry's clip. Error when the view shows no
    // entry (the clip would go to an entry nobody sees) or the file cannot be read or written.
    void storeClip(const QString& fileName);

    // --- Word lists --------------------------------------------------------------------------

    // Makes the archive fileName the word list (a missing file gives an empty list under that
    // name), with the view detached meanwhile so it does not follow the reload row by row, then
    // goes to the entry named by the setting "FirstWord", or "海海" when that is empty; when no
    // entry has that word the reload's current entry stays. False, and nothing done, for a
    // blank name; true also when the user cancelled the question about unsaved changes.
    // Errors of opening reach the caller; the view is attached again in any case.
    bool openWordList(const QString& fileName);
    QString getFirstWord() const;

    // Saves the list's unsaved changes into its file, with its ".~lo" backup. With ask, asks
    // first ("The current file has been modified, do you want to save it?": No keeps the
    // changes unsaved and goes on, Cancel stops); an untitled list asks for its name. Gives
    // false when the caller must stop: the question was cancelled, no name was given, or the
    // save failed (its message is shown and the unsaved work stays).
    bool saveIfModified(bool ask, const Progress& progress = {});
    // Asks for a name when the list needs one (WordList::needsName); false when none was given.
    bool ensureFileName();
    // The save dialog for a word file or an export, starting from the list's own name; the
    // empty text when cancelled or without a dialog service.
    QString askSaveFileName(const QString& filter);

    // Writes the shown entries to fileName (nothing for a blank name): with the extension
    // ".tlo" (any letter case) the whole list as a word archive when every entry is shown,
    // else the shown entries (exportRows); with any other extension their words as text
    // (exportText). Writing the whole list does not change the list's own file name, and the
    // unsaved-changes flag keeps its value, since the list's own archive was not written.
    // Each gives the number of entries written, -1 when nothing was written (a blank name, a
    // run stopped on the way). The open list's own file is refused with an Error.
    int exportToFile(const QString& fileName, const Progress& progress = {});
    // The shown entries in the view's order, under new rowIds, with their pictures and clips,
    // as a word archive without settings or grid files. The focus does not move.
    int exportRows(const QString& fileName, const Progress& progress = {});
    // The Words of the shown entries as stored, in the view's order, one per CR LF line.
    int exportText(const QString& fileName, const Progress& progress = {});
    // Appends the entries of a word archive or a text file (WordList::appendFromFile); gives
    // how many.
    int appendFrom(const QString& fileName, const Progress& progress = {});

    // --- Voices ------------------------------------------------------------------------------

    // Clears strings and fills it with the installed voices' names in the engine's stable
    // order. A speech service that cannot list its voices leaves it empty.
    void getVoiceNames(QStringList& strings);
    // The position of the voice in use in that list; -1 when the voice follows the text, is
    // not listed, or the voices cannot be listed.
    int currentVoiceIndex();
    // Makes the voice at index the voice in use; a negative index does nothing. An index past
    // the end raises Error and changes nothing.
    void selectVoice(int index);
    // Whether no voice is chosen and the voice follows the text (a Mandarin voice for Chinese
    // text, the default voice for the rest).
    bool voiceFollowsText() const;
    // Lets the voice follow the text again, whatever voice was chosen.
    void followTextWithVoice();
    // Whether the voices are listed without waiting for the engine to read them, and the
    // notice once they are (at once when they are already; see SpeechEngine).
    bool voicesKnown() const;
    void whenVoicesKnown(std::function<void()> known);

    // --- Parts -------------------------------------------------------------------------------

    WordList& wordList() { return m_wordList; }
    WordView* view() const { return m_view; }
    std::uint32_t lastSpeakTick() const { return m_lastSpeakTick; }

private:
    WordPresenter(WordList& list, std::unique_ptr<WordView> ownView, WordView* view,
        std::unique_ptr<SpeechEngine> voice, std::unique_ptr<SoundDevice> player, const Clock& tickClock,
        PresenterServices services);
    // True when the view focuses a row, which is then the table's current record.
    bool hasCurrent();
    // The speech engine's notice that the word last given to it has been heard or failed.
    void speechFinished(const QString& failure);
    // Whose word the engine speaks now: the play window's (the speech guard counts from its
    // end) or the editor's (a failure is shown).
    enum class Utterance { None, Child, Editor };

    WordList& m_wordList;
    // In the order the parts are made.
    std::unique_ptr<WordView> m_ownView; // the view made here; none when the caller gave one
    QPointer<WordView> m_view;
    std::unique_ptr<SpeechEngine> m_voice;
    std::uint32_t m_lastSpeakTick = 0;
    Utterance m_utterance = Utterance::None;
    std::unique_ptr<SoundDevice> m_player;
    const Clock& m_clock;
    PresenterServices m_services;
};
