// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "InstanceChannel.h"
#include "Progress.h"

#include <QLabel>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdint>
#include <memory>

class Clipboard;
class QMimeData;
class Clock;
class ColorDialogs;
class FileDialogs;
class KeyboardLock;
class MessageBoxes;
class ProgressRunner;
class ScreenCovers;
class SoundDevice;
class SpeechEngine;
class TFrmEditor;
class TMWord;
class TPictureBox;
class TPictureCache;
class TWordData;
class TWordView;

// What the play window is given: the clock of the key guard (and of the presenter's speech
// guard), the speech engine and the sound device (handed on to the presenter, which owns
// them), the message boxes, file dialogs and clipboard of the word collection and the editor,
// the editor's colour chooser and progress reporter (the Qt ones when missing), and the
// keyboard lock. The clock and the services behind plain pointers must outlive the window.
struct TPlayServices
{
    const Clock* TickClock = nullptr;
    std::unique_ptr<SpeechEngine> Speech;
    std::unique_ptr<SoundDevice> Sound;
    MessageBoxes* Boxes = nullptr;
    FileDialogs* Dialogs = nullptr;
    Clipboard* Board = nullptr;
    KeyboardLock* Lock = nullptr;
    ColorDialogs* Colors = nullptr;
    ProgressRunner* Progress = nullptr;
};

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
// list (SaveSettings) and applied after every opening of an archive while the editor is
// hidden (ReloadSettings), both as the list's listeners "MainFormSetting", which run after
// the editor's "GridSetting". A list opened from the editor is applied when the editor closes.
//
// Monitors. While full screen, the window covers the monitor it is on (at start the one under
// the pointer) and a cover of its own each other monitor (see ScreenCovers), so a child who
// moves the pointer there plays on instead of reaching the desktop; windowed or minimised,
// the other monitors are the desktop's again.
//
// Ownership: the window owns the editor window (hidden, a top-level window of its own, shown
// modally on F2), the presenter (and through it the word list and its working folder), the
// picture, the label and the automatic-play timer. The presenter owns the word view it walks,
// which the editor's grid shows; the two may go in either order. The keyboard lock is
// switched on while the window is made and off when it goes, after the presenter and the
// editor are gone; the temporary folder of the word lists is removed last when no other copy
// of the program runs. The window also puts the program-wide log handler in place.
class TFrmTumbalo final : public QWidget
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
    // another clock than the last key's (see FormKeyDown).
    static constexpr std::int32_t ClockStepToleranceMs = 5000;

    explicit TFrmTumbalo(TPlayServices Services, QWidget* Parent = nullptr);
    ~TFrmTumbalo() override;

    // --- Event handlers ------------------------------------------------------------------------

    // One key event, by virtual-key code (see VirtualKeys), with the modifiers held, that went
    // down at DownTime on the clock of the platform's input events (0: the event carries no
    // time). Acts through HandleKey when more than 100 ms passed between the previous key
    // event and this one, and is dropped otherwise; the adult's keys (IsAdultAction) act
    // either way, unless held down (AutoRepeat). Either way the key is marked as handled (Key := 0) and the guard
    // starts anew from this key. The quiet is measured between the two keys' times when both events carry one, so a key
    // that waited while the window was busy still counts from when it went down; otherwise between the tick clock's
    // readings as the events came in. A modifier key reaches this only when it was let go without another key pressed
    // meanwhile (see keyReleaseEvent), so a chord acts as its main key with its modifiers, once.
    void FormKeyDown(
        int& Key, Qt::KeyboardModifiers Shift = Qt::NoModifier, quint64 DownTime = 0, bool AutoRepeat = false);
    // The adult's actions, which no guard drops: Esc and the function keys that act (F1, F2,
    // F4 to F12; with "adult keys need Ctrl", Esc, F1, F2, F10 and F12 only with Ctrl held),
    // and the marks 4 and 5. Enter, F3 and every other key are the child's.
    bool IsAdultAction(int Key, Qt::KeyboardModifiers Shift) const;
    // The pointer at (X, Y) in the window's coordinates.
    void FormMouseMove(int X, int Y);
    // The pointer at (X, Y) relative to the label, or to the picture.
    void Label1MouseMove(int X, int Y);
    void cxDBImage1MouseMove(int X, int Y);
    // A button pressed on the label: left and middle show the next entry, right cycles the
    // label's colour.
    void Label1MouseDown(Qt::MouseButton Button);
    // The wheel turned by WheelDelta (120 a usual notch): the label's font grows or shrinks by
    // WheelDelta / 10 points, kept between 8 and 500.
    void FormMouseWheel(int WheelDelta);
    void Timer1Timer();
    // The window is closing: a list with entries is written back without a question (an
    // untitled one asks for a name; a cancelled name dialog closes anyway). The window is
    // hidden before the writing starts, so it goes at once however large the list is. When the
    // save fails (a read-only stick, a full disk) the window comes back and the message offers
    // to save the list under another name; an adult who declines may still close after a second,
    // explicit question, so a list that cannot be written never traps the program. At the end
    // of a session nothing is asked (see EndSession). Gives whether the window may close.
    bool FormClose();

    // The session ends (logout, shutdown, a termination signal): the window closes the normal
    // way, so the list is written back once, but without any question, since nobody may be
    // there to answer. An untitled list is saved under its untitled name beside the program;
    // a list whose file cannot be written is saved under a new untitled name there instead.
    // Modal windows (the editor, help, message boxes) are closed first.
    void EndSession();
    // The application quits although the window has not closed: the list is written back
    // as at the end of a session, unless closing already took care of it.
    void WriteBackOnQuit();

    // --- Operations ----------------------------------------------------------------------------

    void ShowWord();
    void ShowNextWord();
    void ShowPriorWord();
    void SpeakWord(bool Force);
    void CycleWordColor();
    void UpdatePicture();
    void PlaceLabel(int X, int Y);
    int ClampPosition(int Value, int Limit) const;
    void SetFullShow(bool Value);
    void ShowHelp();
    // The adult's keys, then HandleWordKey for the rest. When adult keys need Ctrl, Esc, F1,
    // F2, F10 and F12 without Ctrl are the child's keys like any other.
    void HandleKey(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier);
    // The keys of the entry: Ctrl with F4 and F5 marks a failure, as the digits 4 and 5 do.
    void HandleWordKey(int Key, Qt::KeyboardModifiers Shift = Qt::NoModifier);
    // F2: the editor window, modally. Afterwards the timer takes the editor's interval and the
    // label its font face; a list opened from the editor brings its own settings instead.
    void ShowEditor();

    // Opens the start file through the editor: Argument when it is not empty, else a new
    // untitled name beside the program. An error while opening is shown through the message
    // boxes and the window goes on with an empty list. The label reads "Loading..." meanwhile.
    void LoadStartFile(const QString& Argument);
    // The program's start: the start file first, then the window, so that the list's display
    // settings (full screen, the windowed size, the font) are in force when the window first
    // shows, and the window never shows at its design size on the way to full screen.
    void ShowWithStartFile(const QString& Argument);

    // The open list's display settings: full screen unless "IsFullShow" reads "False" (any
    // letter case), the font face (an empty one keeps the face; the face then in effect goes
    // to the editor) and the font size (160 when missing or not a number).
    void LoadDisplaySettings();
    // The timer's interval from "AutoRunInterval" (2000 when missing or not a number), shown in
    // the editor as well; whether automatic play is on does not change.
    void LoadAutoRunInterval();
    // Listener "MainFormSetting" after an archive was opened: the settings above, unless the
    // editor is shown (ShowEditor applies them when it closes).
    void ReloadSettings(TWordData* Data = nullptr);
    // Listener "MainFormSetting" before the list is saved: font size and face, full screen and,
    // only when windowed, the window's size (without its frame, as full screen restores it),
    // the current word and the interval.
    void SaveSettings(TWordData* Data = nullptr);
    // Whether Esc, F1, F2, F10 and F12 act only with Ctrl held, so a child hammering the
    // keyboard cannot leave, minimise or open the editor. Off unless the list's settings say
    // "AdultKeysNeedCtrl=True"; switched in the editor.
    bool AdultKeysNeedCtrl() const { return FAdultKeysNeedCtrl; }
    void SetAdultKeysNeedCtrl(bool Value);
    // The label's font face; an empty name changes nothing, a longer one than 31 characters
    // is cut.
    void SetLabelFontName(const QString& FontName);
    QString LabelFontName() const;
    // Makes the desktop open ".tlo" files with this program, only when the program was started
    // without a file. A failure is shown as a warning; the program goes on.
    void AssociateFileType(const QString& Argument);

    // The answer to another copy's copy-data query: this copy's handle when the path it carries
    // equals the open list's file name without regard to ASCII letter case, else 0.
    std::uint32_t WMCopyData(const InstanceChannel::TCopyDataStruct& Block);
    // Another copy asked this one to come to the front: un-minimise, raise and activate the
    // window, then raise its modal window (help or editor) above it when one is open.
    void RestoreFromOtherCopy();

    // --- State, for the ties and for tests -----------------------------------------------------

    TMWord& Word() { return *FWord; }
    TFrmEditor* Editor() const { return FEditor.get(); }
    TWordView* WordView() const;
    QLabel* Label() const { return lblWord; }
    TPictureBox* Picture() const { return cxImage1; }
    TPictureCache* PictureCache() const { return FPictureCache; }
    QTimer* AutoPlayTimer() const { return Timer1; }
    int ColorIndex() const { return FColorIndex; }
    bool FullShow() const { return FFullShow; }
    bool TextMayLeave() const { return FTextMayLeave; }
    bool ShowPictures() const { return FShowPicture; }
    bool Speaking() const { return FSpeak; }
    // Automatic play is on (F9); the timer then ticks when its interval is above 0.
    bool AutoPlay() const { return FAutoPlay; }
    // The automatic-play interval in milliseconds; 0 means the timer never ticks.
    void SetAutoRunInterval(int Milliseconds);
    int AutoRunInterval() const { return FInterval; }
    // The colour value the background was last painted with.
    std::uint32_t BackColor() const { return FBackColor; }
    // The label's chosen font size (the wheel's and the settings'). While the word is kept
    // inside the window (F11 off), a word too wide or too high for the window is drawn at the
    // largest size that fits, never above the chosen one.
    int LabelFontSize() const { return FFontSize; }
    void SetLabelFontSize(int Points);
    // Shown in the middle of the window, in large text, while the word view has no rows.
    QLabel* EmptyNotice() const { return lblEmpty; }
    // The size full screen goes back to: the list's stored windowed size, or 300 x 200.
    QSize StoredWindowedSize() const;
    // The covers of the other monitors while the window is full screen.
    ScreenCovers* Covers() const { return FScreenCovers.get(); }

protected:
    bool event(QEvent* Event) override;
    void keyPressEvent(QKeyEvent* Event) override;
    void keyReleaseEvent(QKeyEvent* Event) override;
    void mouseMoveEvent(QMouseEvent* Event) override;
    void wheelEvent(QWheelEvent* Event) override;
    void closeEvent(QCloseEvent* Event) override;
    void resizeEvent(QResizeEvent* Event) override;
    bool eventFilter(QObject* Watched, QEvent* Event) override;
    // A word list (".tlo") dropped from a file manager is opened as the editor's open command
    // opens it: the changed list is saved first (after asking), and play goes on with the new
    // one. Other drops are not taken.
    void dragEnterEvent(QDragEnterEvent* Event) override;
    void dropEvent(QDropEvent* Event) override;

private:
    // The word list a drop brings, or the empty text.
    static QString DroppedList(const QMimeData* Data);

    void ApplyTimer();
    // Sets the label's font at the chosen size, or smaller where the word must fit inside the
    // window, and on more lines where even the smallest size is too wide, keeping the label's
    // centre where it was.
    void FitLabel();
    // Puts the label's text on as many lines as it needs in Room, at the largest size that fits.
    void WrapLabel(const QSize& Room);
    // The label's size for its text wrapped at Width in Font.
    QSize WrappedTextSize(const QFont& Font, int Width) const;
    // The notice of an empty view, shown exactly when the view has no rows.
    void UpdateEmptyNotice();
    // The notice over the window while the list is written under another name on closing,
    // with how far the writing is once it is under way.
    void ShowSavingNotice(int Percent = 0);
    // What a save tells as it goes, shown in the notice above.
    TProgress SavingProgress();
    // Before the list is written back on closing: the window goes from the screen (and the
    // covers and the keyboard with it) and plays no more.
    void LeaveScreen();
    // After that writing failed: the window is back as it was, to ask what to do.
    void ComeBack();
    // Puts the window at its stored size (no larger than the screen's free area) in the middle
    // of that area, so a size that comes from a list never leaves the window off screen.
    void PlaceWindowed();
    // The current entry on screen now, without speaking it.
    void PaintWord();
    // The editor opened a word file while shown: the play window shows that list at once; a
    // new list keeps the display settings in effect.
    void EditorOpenedWordFile(bool NewList);
    // Starts decoding the picture of the entry after the current one.
    void PrefetchNextPicture();
    // After a failed save on closing (Reason says why): save under another name, or close
    // without saving after a second question. Gives whether the window may close.
    bool OfferSaveElsewhere(QString Reason);
    // The save at the end of a session: never asks, never raises.
    void WriteBackUnasked();

    bool FSessionEnding = false;
    bool FCloseDone = false; // FormClose let the window go: the list needs no more saving

    // In declaration order, as the window keeps its state.
    int FColorIndex = 0;
    bool FFullShow = false;
    bool FTextMayLeave = false;
    bool FShowPicture = true;
    bool FSpeak = true;
    std::uint32_t FLastKeyTick = 0; // the tick clock as the last key event came in
    quint64 FLastKeyTime = 0; // the time the last key event carried; 0: none
    std::uint32_t FLastKeyLag = 0; // the tick clock less that time, as the last key came in

    const Clock& FClock;
    MessageBoxes* FBoxes;
    KeyboardLock* FLock;
    bool FAutoPlay = false;
    int FInterval = 2000;
    int FFontSize = 8;
    bool FAdultKeysNeedCtrl = false;
    int FModifierDown = 0; // a modifier key pressed alone so far, acting when it comes up
    std::uint32_t FBackColor = 0xFF00000F;

    TPictureBox* cxImage1; // Qt child, below the label
    QLabel* lblWord; // Qt child
    QLabel* lblEmpty; // Qt child, over the middle of the window
    QTimer* Timer1; // Qt child
    TPictureCache* FPictureCache; // Qt child
    // Reads the picture again at the box's new size once resizing has come to rest: the box
    // holds it only as large as it was shown.
    QTimer* FPictureReload; // Qt child
    std::unique_ptr<TFrmEditor> FEditor; // a window of its own, hidden until F2
    std::unique_ptr<TMWord> FWord; // with the word view that the editor shows
    // Every other monitor while full screen; a click or the wheel there acts as on the word.
    std::unique_ptr<ScreenCovers> FScreenCovers;
};
