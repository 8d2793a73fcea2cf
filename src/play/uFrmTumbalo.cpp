// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFrmTumbalo.h"

#include "Clock.h"
#include "Error.h"
#include "KeyboardLock.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "ScreenCovers.h"
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "VirtualKeys.h"
#include "uColorValue.h"
#include "uFontFallback.h"
#include "uFrmEditor.h"
#include "uFrmHelp.h"
#include "uINIFileForEXE.h"
#include "uLogHandler.h"
#include "uMWord.h"
#include "uPictureBox.h"
#include "uRegExt.h"
#include "uTumbaloMain.h"
#include "uWindowFocus.h"
#include "uWindowPlace.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScreen>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

using namespace VirtualKeys;

namespace {

// The label's design state: a small red "0" before the first entry is shown.
const QString DesignCaption = QStringLiteral("0      ");
constexpr std::uint32_t DesignLabelColor = 0x000000FF;
constexpr int DesignFontSize = 8; // points; 11 pixels on a screen of 96 dots per inch
constexpr int DesignWidth = 467;
constexpr int DesignHeight = 355;

// What a list without these settings gets.
constexpr int DefaultFontSize = 160;
constexpr int DefaultInterval = 2000;
// Font face names are kept to this many characters.
constexpr int MaxFontNameLength = 31;
const QString ListenerName = QStringLiteral("MainFormSetting");
// A word fitted into the window is never drawn smaller than this, in points.
constexpr int MinFittedFontSize = 8;
// The notice of an empty view, in points.
constexpr int EmptyNoticeFontSize = 28;

bool IsModifierKey(int Key)
{
    return Key == VK_SHIFT || Key == VK_CONTROL || Key == VK_MENU || Key == VK_LWIN || Key == VK_RWIN;
}

// The keys that take the adult's actions, which may be set to need Ctrl.
bool IsAdultKey(int Key)
{
    return Key == VK_ESCAPE || Key == VK_F1 || Key == VK_F2 || Key == VK_F10 || Key == VK_F12;
}

void SetTextColor(QLabel* Label, std::uint32_t Value)
{
    QPalette Palette = Label->palette();
    Palette.setColor(QPalette::WindowText, ColorFromValue(Value, QApplication::palette()));
    Label->setPalette(Palette);
}

} // namespace

TFrmTumbalo::TFrmTumbalo(TPlayServices Services, QWidget* Parent)
    : QWidget(Parent)
    , FClock(Services.TickClock ? *Services.TickClock : SystemClock::Instance())
    , FBoxes(Services.Boxes)
    , FLock(Services.Lock)
    , cxImage1(new TPictureBox(this))
    , lblWord(new QLabel(this))
    , lblEmpty(new QLabel(this))
    , Timer1(new QTimer(this))
    , FPictureCache(new TPictureCache(this))
    , FPictureReload(new QTimer(this))
{
    TUMBALO_ASSERT(Services.Speech && Services.Sound, QStringLiteral("The play window needs speech and sound"));

    // The window and its controls at their design size, in the middle of the screen.
    setObjectName(QStringLiteral("FrmTumbalo"));
    cxImage1->setObjectName(QStringLiteral("cxImage1"));
    lblWord->setObjectName(QStringLiteral("lblWord"));
    lblEmpty->setObjectName(QStringLiteral("lblEmpty"));
    Timer1->setObjectName(QStringLiteral("Timer1"));
    FPictureReload->setSingleShot(true);
    FPictureReload->setInterval(150);
    connect(FPictureReload, &QTimer::timeout, this, &TFrmTumbalo::UpdatePicture);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    resize(DesignWidth, DesignHeight);
    // The words are shown on the monitor the pointer is on as the program starts: the one in
    // front of whoever started it. (A Wayland compositor places the window itself.)
    CenterOnScreen(*this, QGuiApplication::screenAt(QCursor::pos()));

    cxImage1->setMouseTracking(true);
    cxImage1->installEventFilter(this);
    cxImage1->hide();

    lblWord->setText(DesignCaption);
    lblWord->setAutoFillBackground(false); // transparent: the picture and colour show through
    lblWord->setAttribute(Qt::WA_TranslucentBackground);
    lblWord->setMouseTracking(true);
    lblWord->setFocusPolicy(Qt::NoFocus);
    lblWord->setTextFormat(Qt::PlainText);
    lblWord->setAlignment(Qt::AlignCenter); // the lines of a wrapped entry
    lblWord->installEventFilter(this);
    QFont Font = WithChineseFallback(lblWord->font());
    Font.setPointSize(DesignFontSize);
    lblWord->setFont(Font);
    SetTextColor(lblWord, DesignLabelColor);
    lblWord->adjustSize();
    FFontSize = DesignFontSize;
    lblWord->raise(); // above the picture

    lblEmpty->setAlignment(Qt::AlignCenter);
    lblEmpty->setWordWrap(true);
    lblEmpty->setTextFormat(Qt::PlainText);
    lblEmpty->setAttribute(Qt::WA_TransparentForMouseEvents);
    lblEmpty->setFocusPolicy(Qt::NoFocus);
    QFont NoticeFont = WithChineseFallback(lblEmpty->font());
    NoticeFont.setPointSize(EmptyNoticeFontSize);
    lblEmpty->setFont(NoticeFont);
    lblEmpty->hide();

    Timer1->setInterval(FInterval);
    connect(Timer1, &QTimer::timeout, this, &TFrmTumbalo::Timer1Timer);

    // Speaking and pictures are on until the settings say otherwise.
    FSpeak = true;
    FShowPicture = true;
    setWindowTitle(QStringLiteral("Tumbalo"));

    // The keyboard lock comes first, so no key reaches the desktop while the rest is made.
    if (FLock)
        FLock->BeginHook(this);
    FScreenCovers = std::make_unique<ScreenCovers>(this, FLock, [this] { return FFullShow; });
    connect(FScreenCovers.get(), &ScreenCovers::Clicked, this, &TFrmTumbalo::Label1MouseDown);
    connect(FScreenCovers.get(), &ScreenCovers::WheelTurned, this, &TFrmTumbalo::FormMouseWheel);
    connect(FScreenCovers.get(), &ScreenCovers::PlayScreenChanged, this, [this] {
        // Its monitor was unplugged: full screen on the one it was moved to.
        if (FFullShow && isVisible() && !isMinimized())
            setGeometry(screen()->geometry());
    });

    // The editor window, hidden and without owner.
    FEditor = std::make_unique<TFrmEditor>(
        TEditorServices { Services.Boxes, Services.Dialogs, Services.Board, Services.Colors, Services.Progress });

    // Working folders of earlier runs that were killed go before this run makes its own.
    CleanWorkRoot();
    // The presenter with its word view; it makes the empty word list.
    FWord = std::make_unique<TMWord>(std::move(Services.Speech), std::move(Services.Sound), FClock,
        TWordDataServices { Services.Boxes, Services.Dialogs, Services.Board });
    // The editor's grid shows the presenter's view. Its listeners "GridSetting" come first, so
    // they run before the window's own.
    FEditor->SetWordPresenter(FWord.get());
    connect(FEditor.get(), &TFrmEditor::WordFileOpened, this, &TFrmTumbalo::EditorOpenedWordFile);

    // Show the empty list: an empty label on the button face, nothing spoken.
    ShowWord();

    // The picture fills the client area.
    cxImage1->setGeometry(rect());

    // The program-wide log handler, beside the program.
    auto Log = std::make_unique<TLogHandler>(FBoxes);
    Log->SetFileName(ProgramFolder() + QStringLiteral("Log.log"));
    ReplaceLogHandler(std::move(Log));

    // The window's settings travel with each word list.
    TWordData& Data = FWord->WordData();
    Data.BeforeSaveNotifier().AddListener(ListenerName, &TFrmTumbalo::SaveSettings, this);
    Data.AfterOpenNotifier().AddListener(ListenerName, &TFrmTumbalo::ReloadSettings, this);
}

TFrmTumbalo::~TFrmTumbalo()
{
    Timer1->stop();
    // The word list and its working folder, the voice and the player go before the editor, and
    // the keyboard lock is let go once both are gone.
    FWord.reset();
    FEditor.reset();
    FScreenCovers.reset();
    if (FLock)
        FLock->EndHook();
    CleanWorkRoot();
}

// --- Event handlers --------------------------------------------------------------------------

void TFrmTumbalo::FormKeyDown(int& Key, Qt::KeyboardModifiers Shift, quint64 DownTime, bool AutoRepeat)
{
    // Both readings are taken before the key acts: what the action costs never counts as quiet
    // before the next key.
    const std::uint32_t Now = FClock.TickCount();
    // The keys' own times are compared only while their clock keeps step with ours: the X
    // server's and the compositor's do, but a virtual keyboard's times may start anew with
    // each of its clients, or stand still. Step is kept while the lag between the two clocks
    // changes by less than the window could ever fall behind.
    const std::uint32_t Lag = Now - std::uint32_t(DownTime);
    const bool KeptStep = DownTime != 0 && FLastKeyTime != 0 && DownTime != FLastKeyTime
        && std::abs(std::int32_t(Lag - FLastKeyLag)) < ClockStepToleranceMs;
    const std::uint32_t Quiet = KeptStep ? TicksBetween(std::uint32_t(FLastKeyTime), std::uint32_t(DownTime))
                                         : TicksBetween(FLastKeyTick, Now);
    FLastKeyTick = Now;
    FLastKeyTime = DownTime;
    FLastKeyLag = Lag;
    if (Quiet > KeyGuardMs || (!AutoRepeat && IsAdultAction(Key, Shift)))
        HandleKey(Key, Shift);
    Key = 0;
}

bool TFrmTumbalo::IsAdultAction(int Key, Qt::KeyboardModifiers Shift) const
{
    if (IsAdultKey(Key))
        return !FAdultKeysNeedCtrl || (Shift & Qt::ControlModifier);
    return Key == VK_4 || Key == VK_5 || (Key >= VK_F4 && Key <= VK_F9) || Key == VK_F11;
}

void TFrmTumbalo::FormMouseMove(int X, int Y)
{
    PlaceLabel(X, Y);
}

void TFrmTumbalo::Label1MouseMove(int X, int Y)
{
    PlaceLabel(X + lblWord->x(), Y + lblWord->y());
}

void TFrmTumbalo::cxDBImage1MouseMove(int X, int Y)
{
    PlaceLabel(X + cxImage1->x(), Y + cxImage1->y());
}

void TFrmTumbalo::Label1MouseDown(Qt::MouseButton Button)
{
    if (Button == Qt::LeftButton || Button == Qt::MiddleButton)
        ShowNextWord();
    else if (Button == Qt::RightButton)
        CycleWordColor();
}

void TFrmTumbalo::FormMouseWheel(int WheelDelta)
{
    const int Size = LabelFontSize() + WheelDelta / 10; // truncates toward zero
    SetLabelFontSize(std::clamp(Size, MinFontSize, MaxFontSize));
}

void TFrmTumbalo::Timer1Timer()
{
    ShowNextWord();
}

bool TFrmTumbalo::FormClose()
{
    TWordData& Data = FWord->WordData();
    Data.SetModified(true);
    if (Data.IsEmpty()) {
        // Nothing to write.
    } else if (!FSessionEnding && Data.EnsureFileName()) { // a cancelled name dialog closes all the same
        // The window (with the covers of the other monitors and the keyboard) goes at once; a
        // list of many photos takes seconds to write, and the program ends once it is written.
        LeaveScreen();
        bool Saved = false;
        QString Reason;
        try {
            Saved = Data.WriteBack();
        } catch (const std::exception& Failure) {
            Reason = ErrorText(Failure);
        }
        if (!Saved) {
            // Nothing is lost: the window comes back with the list and asks what to do.
            ComeBack();
            if (!OfferSaveElsewhere(Reason))
                return false;
        }
    } else if (FSessionEnding) {
        // Also when the session ended while the name dialog was open (it was closed unanswered).
        LeaveScreen();
        WriteBackUnasked();
    }
    FCloseDone = true;
    return true;
}

void TFrmTumbalo::LeaveScreen()
{
    Timer1->stop();
    FPictureReload->stop();
    // Hidden, the window lets the keyboard go and its covers go with it.
    hide();
}

void TFrmTumbalo::ComeBack()
{
    show();
    if (FFullShow)
        setGeometry(screen()->geometry());
    ApplyTimer();
    UpdateEmptyNotice();
}

bool TFrmTumbalo::OfferSaveElsewhere(QString Reason)
{
    if (!FBoxes)
        return false; // nobody to ask: the window and the unsaved list stay
    TWordData& Data = FWord->WordData();
    for (;;) {
        const QString Question = (Reason.isEmpty() ? QString() : Reason + QStringLiteral("\n\n"))
            + tr("词表没有保存! 要换一个文件名保存吗?");
        switch (FBoxes->Confirm(Question, tr("错误"))) {
        case MessageBoxes::Answer::Yes: {
            const QString Name = Data.AskSaveFileName(tr("Tumbalo(*.tlo)|*.tlo"));
            if (Name.isEmpty())
                return false; // the adult changed their mind: back to the window
            // The window is there while the adult chooses: it tells how far the writing is.
            ShowSavingNotice();
            try {
                if (Data.SaveToFile(Name, SavingProgress()))
                    return true;
                Reason.clear();
            } catch (const std::exception& Failure) {
                Reason = ErrorText(Failure); // that place failed too: ask again
            }
            UpdateEmptyNotice();
            break;
        }
        case MessageBoxes::Answer::No:
            return FBoxes->Confirm(tr("不保存就退出吗? 没有保存的修改将会丢失!"), tr("确认"))
                == MessageBoxes::Answer::Yes;
        case MessageBoxes::Answer::Cancel:
            return false;
        }
    }
}

TProgress TFrmTumbalo::SavingProgress()
{
    // A list of many photos takes seconds: the notice tells how far it is, a few times a second
    // (a repaint of a large screen costs milliseconds).
    auto SinceShown = std::make_shared<QElapsedTimer>();
    SinceShown->start();
    auto Shown = std::make_shared<int>(0);
    return [this, SinceShown, Shown](int Done, int Total) {
        const int Percent = Total > 0 ? Done * 100 / Total : 0;
        if (Percent != *Shown && SinceShown->elapsed() >= 250) {
            *Shown = Percent;
            SinceShown->restart();
            ShowSavingNotice(Percent);
        }
        return true;
    };
}

void TFrmTumbalo::WriteBackUnasked()
{
    TWordData& Data = FWord->WordData();
    // Another copy may have saved under this list's name since (both started untitled): its
    // list is not written over.
    try {
        if (!Data.FileNameTakenByOther() && Data.WriteBack())
            return;
    } catch (const std::exception& Failure) {
        qWarning("%s", qPrintable(ErrorText(Failure)));
    }
    // Nobody is there to choose another place: the list goes beside the program under a new
    // untitled name, where the adult finds it next time.
    const QString Rescue = NewUntitledName();
    try {
        if (Data.SaveToFile(Rescue))
            qWarning("The word list was saved as %s", qPrintable(Rescue));
    } catch (const std::exception& Failure) {
        qWarning("%s", qPrintable(ErrorText(Failure)));
    }
}

void TFrmTumbalo::EndSession()
{
    FSessionEnding = true;
    if (FCloseDone)
        return;
    // A modal window runs an event loop of its own inside this one: it is closed first, and
    // the play window once that loop has unwound (a message box closed this way answers
    // Cancel, a dialog is rejected).
    if (QWidget* Modal = QApplication::activeModalWidget()) {
        Modal->close();
        QTimer::singleShot(20, this, &TFrmTumbalo::EndSession);
        return;
    }
    close();
}

void TFrmTumbalo::WriteBackOnQuit()
{
    if (FCloseDone)
        return;
    FSessionEnding = true;
    FormClose();
}

// --- Operations ------------------------------------------------------------------------------

void TFrmTumbalo::ShowWord()
{
    PaintWord();
    SpeakWord(false);
}

void TFrmTumbalo::PaintWord()
{
    lblWord->setText(FWord->GetWordText());
    FitLabel();
    UpdateEmptyNotice();
    UpdatePicture();
    FBackColor = FWord->GetBackColor();
    QPalette Palette = palette();
    Palette.setColor(QPalette::Window, ColorFromValue(FBackColor, QApplication::palette()));
    setPalette(Palette);
    FScreenCovers->SetColor(Palette.color(QPalette::Window));
    repaint(); // on screen now, before anything else is done for it
    PrefetchNextPicture(); // decoded while the word is spoken
}

void TFrmTumbalo::ShowNextWord()
{
    FWord->Next();
    ShowWord();
}

void TFrmTumbalo::ShowPriorWord()
{
    FWord->Prior();
    ShowWord();
}

void TFrmTumbalo::SpeakWord(bool Force)
{
    if (Force || FSpeak)
        FWord->SpeakCurrent();
}

void TFrmTumbalo::CycleWordColor()
{
    FColorIndex = (FColorIndex + 1) % int(WordColors.size());
    SetTextColor(lblWord, WordColors[std::size_t(FColorIndex)]);
    SpeakWord(false);
}

void TFrmTumbalo::UpdatePicture()
{
    QImage Original;
    QImage Scaled;
    if (FShowPicture && FWord->HasPicture()) {
        // A picture decoded ahead is used as it is; otherwise the presenter decodes it now.
        const QString FileName = FWord->WordData().PhotoFileName();
        if (!FPictureCache->Find(FileName, cxImage1->size(), Original, Scaled))
            Original = TPictureBox::ReadToFit(FileName, cxImage1->size());
    }
    cxImage1->SetPicture(Original, Scaled);
    cxImage1->setVisible(!Original.isNull());
}

void TFrmTumbalo::PrefetchNextPicture()
{
    if (!FShowPicture)
        return;
    TWordView* View = WordView();
    const int Rows = View->rowCount();
    const int Row = View->FocusedRow();
    if (Rows < 2 || Row < 0)
        return;
    const qint32 RowID = View->RowIDAt((Row + 1) % Rows);
    TWordData& Data = FWord->WordData();
    if (Data.HasPhotoOf(RowID))
        FPictureCache->Prefetch(Data.PhotoFileNameOf(RowID), cxImage1->size());
}

void TFrmTumbalo::PlaceLabel(int X, int Y)
{
    const int W = lblWord->width();
    const int H = lblWord->height();
    // Inside the window's own area: the frame a window manager adds around it would hide the
    // ends of a word fitted to the window's width.
    lblWord->move(ClampPosition(X - W / 2, width() - W), ClampPosition(Y - H / 2, height() - H));
}

int TFrmTumbalo::ClampPosition(int Value, int Limit) const
{
    if (FTextMayLeave)
        return Value;
    return std::min(std::max(0, Value), Limit);
}

void TFrmTumbalo::SetFullShow(bool Value)
{
    FFullShow = Value;
    const bool WasVisible = isVisible();
    if (Value) {
        // Borderless first, then the whole screen. Without a window manager nobody acts on
        // the full-screen state, so the geometry is set to the screen's as well; before the
        // state, as a new geometry takes a full-screen state away again, and a window not yet
        // shown must keep it for its first showing.
        setWindowFlag(Qt::FramelessWindowHint, true);
        const QRect Screen = screen()->geometry();
        setGeometry(Screen);
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
        if (WasVisible) {
            show();
            setGeometry(Screen);
        }
    } else {
        setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
        PlaceWindowed();
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (WasVisible) {
            show();
            PlaceWindowed(); // a window manager may have moved it while the frame changed
        }
    }
    FScreenCovers->Update();
}

void TFrmTumbalo::ShowHelp()
{
    TFrmHelp Help(this, FAdultKeysNeedCtrl);
    Help.exec();
}

void TFrmTumbalo::HandleKey(int Key, Qt::KeyboardModifiers Shift)
{
    if (FAdultKeysNeedCtrl && IsAdultKey(Key) && !(Shift & Qt::ControlModifier)) {
        HandleWordKey(Key, Shift);
        return;
    }
    switch (Key) {
    case VK_ESCAPE:
        close();
        break;
    case VK_F1:
        ShowHelp();
        break;
    case VK_F2:
        ShowEditor();
        break;
    case VK_F10:
        showMinimized();
        break;
    case VK_F11:
        FTextMayLeave = !FTextMayLeave;
        PlaceLabel(lblWord->x(), lblWord->y());
        break;
        break;
    case VK_F12:
        SetFullShow(!FFullShow);
        break;
    default:
        HandleWordKey(Key, Shift);
        break;
    }
}

void TFrmTumbalo::HandleWordKey(int Key, Qt::KeyboardModifiers Shift)
{
    if (FWord->GetWordText().isEmpty())
        return;
    TWordData& Data = FWord->WordData();
    switch (Key) {
    case VK_RETURN:
        SpeakWord(true);
        break;
    case VK_LEFT:
    case VK_UP:
        ShowPriorWord();
        break;
    case VK_4:
        Data.MarkWordFailed();
        break;
    case VK_5:
        Data.MarkPicFailed();
        break;
    // With Ctrl, F4 and F5 mark the failures, as the help tells the adult.
    case VK_F4:
        if (Shift & Qt::ControlModifier)
            Data.MarkWordFailed();
        else
            Data.MarkWordRead();
        break;
    case VK_F5:
        if (Shift & Qt::ControlModifier)
            Data.MarkPicFailed();
        else
            Data.MarkPicRead();
        break;
    case VK_F6:
        lblWord->setHidden(!lblWord->isHidden());
        break;
    case VK_F7:
        FShowPicture = !FShowPicture;
        UpdatePicture();
        break;
    case VK_F8:
        FSpeak = !FSpeak;
        break;
    case VK_F9:
        FAutoPlay = !FAutoPlay;
        ApplyTimer();
        break;
    default:
        ShowNextWord();
        break;
    }
}

void TFrmTumbalo::ShowEditor()
{
    FEditor->SetFileOpened(false);
    FEditor->exec();
    SetAutoRunInterval(FEditor->GetInterval());
    SetLabelFontName(FEditor->GetFontName());
    SetAdultKeysNeedCtrl(FEditor->GetAdultKeysNeedCtrl());
    // A list opened from the editor brings its own display settings and interval.
    if (FEditor->FileOpened())
        ReloadSettings();
    FPictureCache->Clear(); // pictures may have changed, or the whole list
    ShowWord();
}

void TFrmTumbalo::EditorOpenedWordFile(bool NewList)
{
    // Openings while the editor is hidden bring their settings through ReloadSettings, and the
    // start file is shown by LoadStartFile.
    if (!FEditor->isVisible())
        return;
    // A new list brings no settings: it keeps the display the adult has (font, size, interval,
    // full screen, the adult keys), which its first save writes into it. A list opened
    // earlier in this visit has no settings left to bring either, as the new list took its
    // working folder.
    if (NewList)
        FEditor->SetFileOpened(false);
    FPictureCache->Clear();
    PaintWord();
}

void TFrmTumbalo::LoadDisplaySettings()
{
    // Full screen unless the list says "False".
    const QString FullShow = TIniFileForEXE::ReadString(QStringLiteral("IsFullShow"));
    SetFullShow(FullShow.compare(QStringLiteral("False"), Qt::CaseInsensitive) != 0);
    // The font face, and the face in effect for the editor's font list.
    SetLabelFontName(TIniFileForEXE::ReadString(QStringLiteral("FontName")));
    FEditor->SetFontName(LabelFontName());
    // The font size, without bounds.
    SetLabelFontSize(TIniFileForEXE::ReadInteger(QStringLiteral("FontSize"), DefaultFontSize));
    // Whether the adult's keys need Ctrl: only "True" (any letter case) switches it on.
    SetAdultKeysNeedCtrl(TIniFileForEXE::ReadString(QStringLiteral("AdultKeysNeedCtrl"))
                             .compare(QStringLiteral("True"), Qt::CaseInsensitive)
        == 0);
    FEditor->SetAdultKeysNeedCtrl(FAdultKeysNeedCtrl);
}

void TFrmTumbalo::LoadAutoRunInterval()
{
    SetAutoRunInterval(TIniFileForEXE::ReadInteger(QStringLiteral("AutoRunInterval"), DefaultInterval));
    FEditor->SetInterval(AutoRunInterval());
}

void TFrmTumbalo::ReloadSettings(TWordData*)
{
    if (FEditor->isVisible())
        return;
    LoadDisplaySettings();
    LoadAutoRunInterval();
}

void TFrmTumbalo::SaveSettings(TWordData*)
{
    TIniFileForEXE::WriteString(QStringLiteral("FontSize"), QString::number(LabelFontSize()));
    TIniFileForEXE::WriteString(QStringLiteral("FontName"), LabelFontName());
    TIniFileForEXE::WriteString(
        QStringLiteral("IsFullShow"), FFullShow ? QStringLiteral("True") : QStringLiteral("False"));
    if (!FFullShow) {
        // The size SetFullShow gives back, the window without its frame: a list saved and
        // opened again keeps its window, rather than growing by the frame every time.
        TIniFileForEXE::WriteString(QStringLiteral("MainFormWidth"), QString::number(width()));
        TIniFileForEXE::WriteString(QStringLiteral("MainFormHeight"), QString::number(height()));
    }
    TIniFileForEXE::WriteString(QStringLiteral("FirstWord"), FWord->GetWordText());
    TIniFileForEXE::WriteString(QStringLiteral("AutoRunInterval"), QString::number(AutoRunInterval()));
    TIniFileForEXE::WriteString(
        QStringLiteral("AdultKeysNeedCtrl"), FAdultKeysNeedCtrl ? QStringLiteral("True") : QStringLiteral("False"));
}

void TFrmTumbalo::SetAdultKeysNeedCtrl(bool Value)
{
    FAdultKeysNeedCtrl = Value;
    UpdateEmptyNotice();
}

void TFrmTumbalo::SetLabelFontName(const QString& FontName)
{
    if (FontName.isEmpty())
        return;
    QFont Font = lblWord->font();
    // Chinese characters and punctuation the chosen face lacks come from the CJK face.
    Font.setFamily(FontName.left(MaxFontNameLength));
    lblWord->setFont(WithChineseFallback(Font));
    FitLabel();
}

QString TFrmTumbalo::LabelFontName() const
{
    return lblWord->font().family();
}

void TFrmTumbalo::LoadStartFile(const QString& Argument)
{
    lblWord->setText(tr("Loading..."));
    FitLabel();
    const QString Name = Argument.isEmpty() ? NewUntitledName() : Argument;
    FPictureCache->Clear();
    // A list that cannot be read is said so, with the offer of a copy of its backup; without
    // one, play goes on with a new untitled list, as at a start without a file, rather than
    // ending the program. What the adult adds can then be saved, and the file that could not
    // be read is never written over.
    if (FEditor->OpenWordFileOrBackup(Name).isEmpty())
        FEditor->OpenWordFile(NewUntitledName());
    ShowWord();
}

void TFrmTumbalo::ShowWithStartFile(const QString& Argument)
{
    LoadStartFile(Argument);
    show();
}

void TFrmTumbalo::AssociateFileType(const QString& Argument)
{
    if (!Argument.isEmpty())
        return;
    try {
        TRegExt::RegisterExtension(QStringLiteral(".tlo"), ProgramPath(), QStringLiteral("tlo_auto_file"));
    } catch (const std::exception& Failure) {
        if (FBoxes)
            FBoxes->ShowWarning(ErrorText(Failure));
    }
}

std::uint32_t TFrmTumbalo::WMCopyData(const InstanceChannel::TCopyDataStruct& Block)
{
    const QByteArray Path = InstanceChannel::CopyDataPath(Block);
    if (Path.isEmpty())
        return 0;
    return SameTextAscii(Path, FWord->WordData().FileName().toUtf8()) ? InstanceChannel::OwnHandle() : 0;
}

void TFrmTumbalo::RestoreFromOtherCopy()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    BringToFront(this);
    QWidget* Popup = QApplication::activeModalWidget();
    if (Popup && Popup != this && Popup->isVisible() && Popup->isEnabled())
        BringToFront(Popup);
}

// --- State -----------------------------------------------------------------------------------

TWordView* TFrmTumbalo::WordView() const
{
    return FWord->View();
}

void TFrmTumbalo::SetAutoRunInterval(int Milliseconds)
{
    FInterval = std::max(0, Milliseconds);
    ApplyTimer();
}

void TFrmTumbalo::ApplyTimer()
{
    // An interval of 0 never ticks, as a timer without interval does nothing.
    if (FAutoPlay && FInterval > 0) {
        if (!Timer1->isActive() || Timer1->interval() != FInterval)
            Timer1->start(FInterval);
    } else {
        Timer1->stop();
        Timer1->setInterval(FInterval);
    }
}

void TFrmTumbalo::SetLabelFontSize(int Points)
{
    FFontSize = std::max(1, Points);
    FitLabel();
}

void TFrmTumbalo::FitLabel()
{
    const QPoint Centre = lblWord->geometry().center();
    QFont Font = lblWord->font();
    int Points = FFontSize;
    Font.setPointSize(Points);
    lblWord->setWordWrap(false);
    lblWord->setFont(Font);
    lblWord->adjustSize();
    if (!FTextMayLeave) {
        const QSize Room = size();
        // The text's size grows nearly in proportion to the font's, so a scaled guess lands
        // close; the loop takes the last steps down.
        while (Points > MinFittedFontSize && (lblWord->width() > Room.width() || lblWord->height() > Room.height())) {
            const double Scale = std::min(double(Room.width()) / std::max(1, lblWord->width()),
                double(Room.height()) / std::max(1, lblWord->height()));
            Points = std::max(MinFittedFontSize, std::min(Points - 1, int(Points * Scale)));
            Font.setPointSize(Points);
            lblWord->setFont(Font);
            lblWord->adjustSize();
        }
        if (lblWord->width() > Room.width() || lblWord->height() > Room.height())
            WrapLabel(Room);
    }
    PlaceLabel(Centre.x(), Centre.y());
}

QSize TFrmTumbalo::WrappedTextSize(const QFont& Font, int Width) const
{
    const QMargins Margins = lblWord->contentsMargins();
    const int Inner = std::max(1, Width - Margins.left() - Margins.right());
    const QRect Text = QFontMetrics(Font).boundingRect(
        QRect(0, 0, Inner, QWIDGETSIZE_MAX / 2), int(lblWord->alignment()) | Qt::TextWordWrap, lblWord->text());
    return Text.size().grownBy(Margins);
}

void TFrmTumbalo::WrapLabel(const QSize& Room)
{
    // Too long for one line even at the smallest size: on more lines, broken between words, and
    // in a line without blanks (Chinese) between characters, as large as the lines fit. A word
    // wider than the window on its own gets smaller still.
    const auto Fits = [&](int Points) {
        QFont Font = lblWord->font();
        Font.setPointSize(Points);
        const QSize Size = WrappedTextSize(Font, Room.width());
        return Size.width() <= Room.width() && Size.height() <= Room.height();
    };
    int Low = 1;
    int High = FFontSize;
    if (Fits(High)) {
        Low = High;
    } else {
        while (High - Low > 1) {
            const int Middle = Low + (High - Low) / 2;
            (Fits(Middle) ? Low : High) = Middle;
        }
    }
    QFont Font = lblWord->font();
    Font.setPointSize(Low);
    lblWord->setFont(Font);
    lblWord->setWordWrap(true);
    lblWord->resize(WrappedTextSize(Font, Room.width()).boundedTo(Room));
}

void TFrmTumbalo::UpdateEmptyNotice()
{
    const bool Empty = WordView()->rowCount() == 0;
    if (Empty) {
        const QString EditorKey = FAdultKeysNeedCtrl ? QStringLiteral("Ctrl+F2") : QStringLiteral("F2");
        // A list with entries whose filter hides them all needs another word than an empty one.
        lblEmpty->setText(FWord->WordData().IsEmpty()
                ? tr("词表里还没有词。\n按 %1 打开编辑器，添加词语。").arg(EditorKey)
                : tr("没有符合编辑器筛选条件的词。\n按 %1 打开编辑器，修改筛选条件。").arg(EditorKey));
        lblEmpty->setGeometry(rect());
    }
    lblEmpty->setVisible(Empty);
    if (Empty)
        lblEmpty->raise();
}

void TFrmTumbalo::ShowSavingNotice(int Percent)
{
    const QString Notice = tr("正在保存词表，请稍候……");
    lblEmpty->setText(Percent > 0 ? Notice + QStringLiteral("\n%1%").arg(Percent) : Notice);
    lblEmpty->setGeometry(rect());
    lblEmpty->show();
    lblEmpty->raise();
    lblEmpty->repaint(); // the event loop does not run again before the list is written
}

void TFrmTumbalo::PlaceWindowed()
{
    QSize Size = StoredWindowedSize();
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!Screen) {
        resize(Size);
        return;
    }
    // The frame the window manager adds, as far as it is known yet.
    const QSize Frame = frameGeometry().size() - size();
    resize(Size.boundedTo(Screen->availableGeometry().size() - Frame));
    CenterOnScreen(*this, Screen);
}

QSize TFrmTumbalo::StoredWindowedSize() const
{
    return { TIniFileForEXE::ReadInteger(QStringLiteral("MainFormWidth"), DefaultWindowedWidth),
        TIniFileForEXE::ReadInteger(QStringLiteral("MainFormHeight"), DefaultWindowedHeight) };
}

// --- Qt events -------------------------------------------------------------------------------

bool TFrmTumbalo::event(QEvent* Event)
{
    // Every key, Tab included, is the child's: none moves the focus.
    if (Event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(Event));
        return true;
    }
    return QWidget::event(Event);
}

void TFrmTumbalo::keyPressEvent(QKeyEvent* Event)
{
    Event->accept();
    int Key = VirtualKeys::FromQt(*Event);
    if (IsModifierKey(Key)) {
        // Whether it is a key of its own or the start of a chord shows only when it comes up;
        // until then it neither acts nor starts the guard for the chord's main key.
        if (!Event->isAutoRepeat())
            FModifierDown = Key;
        return;
    }
    FModifierDown = 0;
    FormKeyDown(Key, Event->modifiers(), Event->timestamp(), Event->isAutoRepeat());
}

void TFrmTumbalo::keyReleaseEvent(QKeyEvent* Event)
{
    Event->accept();
    if (Event->isAutoRepeat())
        return;
    int Key = VirtualKeys::FromQt(*Event);
    if (Key == 0 || Key != FModifierDown)
        return;
    // A modifier pressed and let go alone: a key like any other for the child, which goes down
    // as it is let go.
    FModifierDown = 0;
    FormKeyDown(Key, Qt::NoModifier, Event->timestamp());
}

void TFrmTumbalo::mouseMoveEvent(QMouseEvent* Event)
{
    const QPoint Point = Event->position().toPoint();
    FormMouseMove(Point.x(), Point.y());
}

void TFrmTumbalo::wheelEvent(QWheelEvent* Event)
{
    FormMouseWheel(Event->angleDelta().y());
    Event->ignore(); // not marked as handled
}

void TFrmTumbalo::closeEvent(QCloseEvent* Event)
{
    if (FormClose())
        Event->accept();
    else
        Event->ignore();
}

void TFrmTumbalo::resizeEvent(QResizeEvent* Event)
{
    QWidget::resizeEvent(Event);
    cxImage1->setGeometry(rect());
    lblEmpty->setGeometry(rect());
    FitLabel();
    if (cxImage1->isVisible())
        FPictureReload->start();
}

bool TFrmTumbalo::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == lblWord || Watched == cxImage1) {
        if (Event->type() == QEvent::MouseMove) {
            const QPoint Point = static_cast<QMouseEvent*>(Event)->position().toPoint();
            if (Watched == lblWord)
                Label1MouseMove(Point.x(), Point.y());
            else
                cxDBImage1MouseMove(Point.x(), Point.y());
            return true;
        }
        // The second press of a double click is a click of its own for a toddler.
        if ((Event->type() == QEvent::MouseButtonPress || Event->type() == QEvent::MouseButtonDblClick)
            && Watched == lblWord) {
            Label1MouseDown(static_cast<QMouseEvent*>(Event)->button());
            return true;
        }
    }
    return QWidget::eventFilter(Watched, Event);
}

// --- Drops -----------------------------------------------------------------------------------

QString TFrmTumbalo::DroppedList(const QMimeData* Data)
{
    if (!Data || Data->urls().size() != 1 || !Data->urls().first().isLocalFile())
        return {};
    const QString Name = Data->urls().first().toLocalFile();
    const QFileInfo Info(Name);
    return Info.isFile() && Info.suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0 ? Name : QString();
}

void TFrmTumbalo::dragEnterEvent(QDragEnterEvent* Event)
{
    if (!DroppedList(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TFrmTumbalo::dropEvent(QDropEvent* Event)
{
    const QString Name = DroppedList(Event->mimeData());
    if (Name.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    FPictureCache->Clear();
    // The list's display settings come with it, as after every opening while the editor is hidden.
    try {
        FEditor->OpenWordFile(Name);
    } catch (const std::exception& Failure) {
        // The list that was open stays open and playing.
        if (FBoxes)
            FBoxes->ShowError(ErrorText(Failure));
    }
    ShowWord();
}
