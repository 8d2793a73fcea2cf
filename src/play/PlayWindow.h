// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstanceChannel.h"
#include "Progress.h"
#include "WordEntry.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class QMimeData;
class Clock;
class KeyboardLock;
class MessageBoxes;
class ScreenCovers;
class EditorWindow;
class WordPresenter;
class PictureBox;
class PictureCache;
class WordList;
class WordView;

// The play window, the program's main window and the only thing the child sees: the current
// entry of the word list as a large label that follows the pointer, over the entry's picture
// and on its background colour. Every key, click, wheel turn and timer tick becomes an action:
// for the child nearly everything means "next entry"; the function keys are for the adult.
//
// Guards keep a child hammering the keyboard from queuing work: a key acts only after more than
// 100 ms of keyboard quiet, judged by when the keys went down (the times their events carry),
// and the presenter speaks at most once per 500 ms of quiet. The adult's keys always act. A new
// entry is painted at once; its word is spoken while the window goes on taking keys.
//
// Settings. The window's display (full screen, windowed size, font face and size) and the
// automatic-play interval are stored with each word list: written before every save of the
// list (saveSettings, on the list's aboutToSave) and applied after every opening of an archive
// while the editor is hidden (reloadSettings, on its opened), after the editor's grid state. A
// list opened from the editor is applied when the editor closes.
//
// Monitors. While full screen, the window covers the monitor it is on (at start the one under
// the pointer) and a cover of its own each other monitor (see ScreenCovers), so a child who
// moves the pointer there plays on instead of reaching the desktop; windowed or minimised,
// the other monitors are the desktop's again.
//
// Ownership: the window shows the presenter's current entry and opens the editor window on F2;
// both are given to it (see ListWindows) and must outlive every event the window takes. It
// owns the picture, the label, the automatic-play timer and the covers of the other monitors.
// The keyboard lock is switched on while the window is made and off when it goes.
class PlayWindow final : public QWidget
{
    Q_OBJECT

public:
    // The label's colours cycled by the right mouse button, as 0x00BBGGRR values.
    static constexpr std::array<std::uint32_t, 18> WordColors { 0x00000000, 0x00000080, 0x00008000, 0x00008080,
        0x00800000, 0x00800080, 0x00808000, 0x00808080, 0x00C0C0C0, 0x000000FF, 0x0000FF00, 0x0000FFFF, 0x00FF0000,
        0x00FF00FF, 0x00FFFF00, 0x00C0C0C0, 0x00808080, 0x00FFFFFF };

    // The size of the window when full screen is switched off and the word list stores none.
    static constexpr int DefaultWindowedWidth = 300;
    static constexpr int DefaultWindowedHeight = 200;

    // The smallest and largest label font sizes the wheel gives, in points.
    static constexpr int MinFontSize = 8;
    static constexpr int MaxFontSize = 500;

    // The keyboard stays quiet this long, in milliseconds, before a key acts again.
    static constexpr std::uint32_t KeyGuardMs = 100;
    // How far the window may fall behind its keys before their times are taken to come from
    // another clock than the last key's (see handleGuardedKey).
    static constexpr std::int32_t ClockStepToleranceMs = 5000;

    // The clock drives the key guard; the message boxes and the keyboard lock may be missing
    // (no questions, no lock) and must outlive the window.
    PlayWindow(WordPresenter& presenter, EditorWindow& editor, const Clock& tickClock, MessageBoxes* boxes,
        KeyboardLock* lock, QWidget* parent = nullptr);
    ~PlayWindow() override;

    // --- Event handlers ------------------------------------------------------------------------

    // One key event, by virtual-key code (see VirtualKeys), with the modifiers held, that went
    // down at downTime on the clock of the platform's input events (0: the event carries no
    // time). Acts through handleKey when more than 100 ms passed between the previous key
    // event and this one, and is dropped otherwise; the adult's keys (isAdultAction) act
    // either way, unless held down (autoRepeat). Either way the key is marked as handled (key := 0) and the guard
    // starts anew from this key. The quiet is measured between the two keys' times when both events carry one, so a key
    // that waited while the window was busy still counts from when it went down; otherwise between the tick clock's
    // readings as the events came in. A modifier key reaches this only when it was let go without another key pressed
    // meanwhile (see keyReleaseEvent), so a chord acts as its main key with its modifiers, once.
    void handleGuardedKey(
        int& key, Qt::KeyboardModifiers shift = Qt::NoModifier, quint64 downTime = 0, bool autoRepeat = false);
    // The adult's actions, which no guard drops: Esc and the function keys that act (F1, F2,
    // F4 to F12; with "adult keys need Ctrl", Esc, F1, F2, F10 and F12 only with Ctrl held),
    // and the marks 4 and 5. Enter, F3 and every other key are the child's.
    bool isAdultAction(int key, Qt::KeyboardModifiers shift) const;
    // The pointer at (x, y) in the window's coordinates.
    void onPointerMoved(int x, int y);
    // The pointer at (x, y) relative to the label, or to the picture.
    void onPointerOverWord(int x, int y);
    void onPointerOverPicture(int x, int y);
    // A button pressed on the label: left and middle show the next entry, right cycles the
    // label's colour.
    void onPointerPressed(Qt::MouseButton button);
    // The wheel turned by wheelDelta (120 a usual notch): the label's font grows or shrinks by
    // wheelDelta / 10 points, kept between 8 and 500.
    void onWheelTurned(int wheelDelta);
    void onAutoPlayTick();
    // The window is closing: a list with entries is written back without a question (an
    // untitled one asks for a name; a cancelled name dialog closes anyway). The window is
    // hidden before the writing starts, so it goes at once however large the list is. When the
    // save fails (a read-only stick, a full disk) the window comes back and the message offers
    // to save the list under another name; an adult who declines may still close after a second,
    // explicit question, so a list that cannot be written never traps the program. At the end
    // of a session nothing is asked (see endSession). Gives whether the window may close.
    bool mayClose();

    // The session ends (logout, shutdown, a termination signal): the window closes the normal
    // way, so the list is written back once, but without any question, since nobody may be
    // there to answer. An untitled list is saved under its untitled name beside the program;
    // a list whose file cannot be written is saved under a new untitled name there instead.
    // Modal windows (the editor, help, message boxes) are closed first.
    void endSession();
    // The application quits although the window has not closed: the list is written back
    // as at the end of a session, unless closing already took care of it.
    void writeBackOnQuit();

    // --- Operations ----------------------------------------------------------------------------

    // The current entry painted and, unless speaking is off, spoken.
    void showCurrentEntry();
    void showEntry(const WordEntry& entry);
    void showNextEntry();
    void showPriorEntry();
    void speakCurrentEntry(bool force);
    void cycleWordColor();
    // The current entry's picture, decoded afresh when it is not decoded ahead.
    void updatePicture();
    void showPicture(const QString& fileName);
    void placeLabel(int x, int y);
    int clampPosition(int value, int limit) const;
    void setFullShow(bool value);
    void showHelp();
    // The adult's keys, then handleWordKey for the rest. When adult keys need Ctrl, Esc, F1,
    // F2, F10 and F12 without Ctrl are the child's keys like any other.
    void handleKey(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    // The keys of the entry: Ctrl with F4 and F5 marks a failure, as the digits 4 and 5 do.
    void handleWordKey(int key, Qt::KeyboardModifiers shift = Qt::NoModifier);
    // F2: the editor window, modally. Afterwards the timer takes the editor's interval and the
    // label its font face; a list opened from the editor brings its own settings instead.
    void showEditor();

    // Opens the start file through the editor: argument when it is not empty, else a new
    // untitled name beside the program. An error while opening is shown through the message
    // boxes and the window goes on with an empty list. The label reads "Loading..." meanwhile.
    void loadStartFile(const QString& argument);
    // The program's start: the start file first, then the window, so that the list's display
    // settings (full screen, the windowed size, the font) are in force when the window first
    // shows, and the window never shows at its design size on the way to full screen.
    void showWithStartFile(const QString& argument);

    // The open list's display settings: full screen unless "IsFullShow" reads "False" (any
    // letter case), the font face (an empty one keeps the face; the face then in effect goes
    // to the editor) and the font size (160 when missing or not a number).
    void loadDisplaySettings();
    // The timer's interval from "autoRunInterval" (2000 when missing or not a number), shown in
    // the editor as well; whether automatic play is on does not change.
    void loadAutoRunInterval();
    // After an archive was opened: the settings above, unless the editor is shown (showEditor
    // applies them when it closes).
    void reloadSettings();
    // Before the list is saved: font size and face, full screen and,
    // only when windowed, the window's size (without its frame, as full screen restores it),
    // the current word and the interval.
    void saveSettings();
    // Whether Esc, F1, F2, F10 and F12 act only with Ctrl held, so a child hammering the
    // keyboard cannot leave, minimise or open the editor. Off unless the list's settings say
    // "adultKeysNeedCtrl=True"; switched in the editor.
    bool adultKeysNeedCtrl() const { return m_adultKeysNeedCtrl; }
    void setAdultKeysNeedCtrl(bool value);
    // The label's font face; an empty name changes nothing, a longer one than 31 characters
    // is cut.
    void setLabelFontName(const QString& fontName);
    QString labelFontName() const;
    // Makes the desktop open ".tlo" files with this program, only when the program was started
    // without a file. A failure is shown as a warning; the program goes on.
    void associateFileType(const QString& argument);

    // The answer to another copy's copy-data query: this copy's handle when the path it carries
    // equals the open list's file name without regard to ASCII letter case, else 0.
    std::uint32_t wmCopyData(const InstanceChannel::OpenListQuery& block);
    // Another copy asked this one to come to the front: un-minimise, raise and activate the
    // window, then raise its modal window (help or editor) above it when one is open.
    void restoreFromOtherCopy();

    // --- State, for the ties and for tests -----------------------------------------------------

    WordPresenter& presenter() { return m_presenter; }
    EditorWindow* editor() const { return &m_editor; }
    WordView* wordView() const;
    QLabel* label() const { return m_wordLabel; }
    PictureBox* picture() const { return m_picture; }
    PictureCache* pictureCache() const { return m_pictureCache; }
    QTimer* autoPlayTimer() const { return m_autoPlayTimer; }
    int colorIndex() const { return m_colorIndex; }
    bool fullShow() const { return m_fullShow; }
    bool textMayLeave() const { return m_textMayLeave; }
    bool showPictures() const { return m_showPicture; }
    bool speaking() const { return m_speak; }
    // Automatic play is on (F9); the timer then ticks when its interval is above 0.
    bool autoPlay() const { return m_autoPlay; }
    // The automatic-play interval in milliseconds; 0 means the timer never ticks.
    void setAutoRunInterval(int milliseconds);
    int autoRunInterval() const { return m_interval; }
    // The colour value the background was last painted with.
    std::uint32_t backColor() const { return m_backColor; }
    // The label's chosen font size (the wheel's and the settings'). While the word is kept
    // inside the window (F11 off), a word too wide or too high for the window is drawn at the
    // largest size that fits, never above the chosen one.
    int labelFontSize() const { return m_fontSize; }
    void setLabelFontSize(int points);
    // Shown in the middle of the window, in large text, while the word view has no rows.
    QLabel* emptyNotice() const { return m_emptyNotice; }
    // The size full screen goes back to: the list's stored windowed size, or 300 x 200.
    QSize storedWindowedSize() const;
    // The covers of the other monitors while the window is full screen.
    ScreenCovers* covers() const { return m_screenCovers.get(); }

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // A word list (".tlo") dropped from a file manager is opened as the editor's open command
    // opens it: the changed list is saved first (after asking), and play goes on with the new
    // one. Other drops are not taken.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // The word list a drop brings, or the empty text.
    static QString droppedList(const QMimeData* data);

    void applyAutoPlayInterval();
    // Sets the label's font at the chosen size, or smaller where the word must fit inside the
    // window, and on more lines where even the smallest size is too wide, keeping the label's
    // centre where it was.
    void fitLabel();
    // Puts the label's text on as many lines as it needs in room, at the largest size that fits.
    void wrapLabel(const QSize& room);
    // The label's size for its text wrapped at width in font.
    QSize wrappedTextSize(const QFont& font, int width) const;
    // The notice of an empty view, shown exactly when the view has no rows.
    void updateEmptyNotice();
    // The notice over the window while the list is written under another name on closing,
    // with how far the writing is once it is under way.
    void showSavingNotice(int percent = 0);
    // What a save tells as it goes, shown in the notice above.
    Progress savingProgress();
    // Before the list is written back on closing: the window goes from the screen (and the
    // covers and the keyboard with it) and plays no more.
    void leaveScreen();
    // After that writing failed: the window is back as it was, to ask what to do.
    void comeBack();
    // Puts the window at its stored size (no larger than the screen's free area) in the middle
    // of that area, so a size that comes from a list never leaves the window off screen.
    void placeWindowed();
    // The current entry on screen now, without speaking it.
    void paintCurrentEntry();
    void paintEntry(const WordEntry& entry);
    // The editor opened a word file while shown: the play window shows that list at once; a
    // new list keeps the display settings in effect.
    void editorOpenedWordFile(bool newList);
    // Starts decoding the picture of the entry after the current one.
    void prefetchNextPicture();
    // After a failed save on closing (reason says why): save under another name, or close
    // without saving after a second question. Gives whether the window may close.
    bool offerSaveElsewhere(QString reason);
    // The save at the end of a session: never asks, never raises.
    void writeBackUnasked();

    bool m_sessionEnding = false;
    bool m_closeDone = false; // mayClose let the window go: the list needs no more saving

    // In declaration order, as the window keeps its state.
    int m_colorIndex = 0;
    bool m_fullShow = false;
    bool m_textMayLeave = false;
    bool m_showPicture = true;
    bool m_speak = true;
    std::uint32_t m_lastKeyTick = 0; // the tick clock as the last key event came in
    quint64 m_lastKeyTime = 0; // the time the last key event carried; 0: none
    std::uint32_t m_lastKeyLag = 0; // the tick clock less that time, as the last key came in

    WordPresenter& m_presenter; // with the word view that the editor shows
    EditorWindow& m_editor; // a window of its own, hidden until F2
    const Clock& m_clock;
    MessageBoxes* m_boxes;
    KeyboardLock* m_lock;
    bool m_autoPlay = false;
    int m_interval = 2000;
    int m_fontSize = 8;
    bool m_adultKeysNeedCtrl = false;
    int m_modifierDown = 0; // a modifier key pressed alone so far, acting when it comes up
    std::uint32_t m_backColor = 0xFF00000F;

    PictureBox* m_picture; // Qt child, below the label
    QLabel* m_wordLabel; // Qt child
    QLabel* m_emptyNotice; // Qt child, over the middle of the window
    QTimer* m_autoPlayTimer; // Qt child
    PictureCache* m_pictureCache; // Qt child
    // Reads the picture again at the box's new size once resizing has come to rest: the box
    // holds it only as large as it was shown.
    QTimer* m_pictureReload; // Qt child
    // Every other monitor while full screen; a click or the wheel there acts as on the word.
    std::unique_ptr<ScreenCovers> m_screenCovers;
};
