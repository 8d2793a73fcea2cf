// SPDX-License-Identifier: GPL-3.0-or-later
#include "PlayWindow.h"

#include "Clock.h"
#include "ColorValue.h"
#include "EditorWindow.h"
#include "Error.h"
#include "FileAssociation.h"
#include "FontFallback.h"
#include "HelpWindow.h"
#include "KeyboardLock.h"
#include "ListSettings.h"
#include "MessageBoxes.h"
#include "PictureBox.h"
#include "ProgramFolder.h"
#include "Progress.h"
#include "ScreenCovers.h"
#include "Text.h"
#include "VirtualKeys.h"
#include "WindowFocus.h"
#include "WindowPlace.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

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
// A word fitted into the window is never drawn smaller than this, in points.
constexpr int MinFittedFontSize = 8;
// The notice of an empty view, in points.
constexpr int EmptyNoticeFontSize = 28;

bool isModifierKey(int key)
{
    return key == VkShift || key == VkControl || key == VkMenu || key == VkLwin || key == VkRwin;
}

// The keys that take the adult's actions, which may be set to need Ctrl.
bool isAdultKey(int key)
{
    return key == VkEscape || key == VkF1 || key == VkF2 || key == VkF10 || key == VkF12;
}

void setTextColor(QLabel* label, std::uint32_t value)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, colorFromValue(value, QApplication::palette()));
    label->setPalette(palette);
}

} // namespace

PlayWindow::PlayWindow(WordPresenter& presenter, EditorWindow& editor, const Clock& tickClock, MessageBoxes* boxes,
    KeyboardLock* lock, QWidget* parent)
    : QWidget(parent)
    , m_presenter(presenter)
    , m_editor(editor)
    , m_clock(tickClock)
    , m_boxes(boxes)
    , m_lock(lock)
    , m_picture(new PictureBox(this))
    , m_wordLabel(new QLabel(this))
    , m_emptyNotice(new QLabel(this))
    , m_autoPlayTimer(new QTimer(this))
    , m_pictureCache(new PictureCache(this))
    , m_pictureReload(new QTimer(this))
{
    // The window and its controls at their design size, in the middle of the screen.
    setObjectName(QStringLiteral("PlayWindow"));
    m_picture->setObjectName(QStringLiteral("picture"));
    m_wordLabel->setObjectName(QStringLiteral("wordLabel"));
    m_emptyNotice->setObjectName(QStringLiteral("emptyNotice"));
    m_autoPlayTimer->setObjectName(QStringLiteral("autoPlayTimer"));
    m_pictureReload->setSingleShot(true);
    m_pictureReload->setInterval(150);
    connect(m_pictureReload, &QTimer::timeout, this, &PlayWindow::updatePicture);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(true);
    resize(DesignWidth, DesignHeight);
    // The words are shown on the monitor the pointer is on as the program starts: the one in
    // front of whoever started it. (A Wayland compositor places the window itself.)
    centerOnScreen(*this, QGuiApplication::screenAt(QCursor::pos()));

    m_picture->setMouseTracking(true);
    m_picture->installEventFilter(this);
    m_picture->hide();

    m_wordLabel->setText(DesignCaption);
    m_wordLabel->setAutoFillBackground(false); // transparent: the picture and colour show through
    m_wordLabel->setAttribute(Qt::WA_TranslucentBackground);
    m_wordLabel->setMouseTracking(true);
    m_wordLabel->setFocusPolicy(Qt::NoFocus);
    m_wordLabel->setTextFormat(Qt::PlainText);
    m_wordLabel->setAlignment(Qt::AlignCenter); // the lines of a wrapped entry
    m_wordLabel->installEventFilter(this);
    QFont font = withChineseFallback(m_wordLabel->font());
    font.setPointSize(DesignFontSize);
    m_wordLabel->setFont(font);
    setTextColor(m_wordLabel, DesignLabelColor);
    m_wordLabel->adjustSize();
    m_fontSize = DesignFontSize;
    m_wordLabel->raise(); // above the picture

    m_emptyNotice->setAlignment(Qt::AlignCenter);
    m_emptyNotice->setWordWrap(true);
    m_emptyNotice->setTextFormat(Qt::PlainText);
    m_emptyNotice->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_emptyNotice->setFocusPolicy(Qt::NoFocus);
    QFont noticeFont = withChineseFallback(m_emptyNotice->font());
    noticeFont.setPointSize(EmptyNoticeFontSize);
    m_emptyNotice->setFont(noticeFont);
    m_emptyNotice->hide();

    m_autoPlayTimer->setInterval(m_interval);
    connect(m_autoPlayTimer, &QTimer::timeout, this, &PlayWindow::onAutoPlayTick);

    // Speaking and pictures are on until the settings say otherwise.
    m_speak = true;
    m_showPicture = true;
    setWindowTitle(QStringLiteral("Tumbalo"));

    // The keyboard lock comes before the covers, so no key reaches the desktop while the rest
    // of the window is made.
    if (m_lock)
        m_lock->beginHook(this);
    m_screenCovers = std::make_unique<ScreenCovers>(this, m_lock, [this] { return m_fullShow; });
    connect(m_screenCovers.get(), &ScreenCovers::clicked, this, &PlayWindow::onPointerPressed);
    connect(m_screenCovers.get(), &ScreenCovers::wheelTurned, this, &PlayWindow::onWheelTurned);
    connect(m_screenCovers.get(), &ScreenCovers::playScreenChanged, this, [this] {
        // Its monitor was unplugged: full screen on the one it was moved to.
        if (m_fullShow && isVisible() && !isMinimized())
            setGeometry(screen()->geometry());
    });

    connect(&m_editor, &EditorWindow::wordFileOpened, this, &PlayWindow::editorOpenedWordFile);

    // Show the empty list: an empty label on the button face, nothing spoken.
    showCurrentEntry();

    // The picture fills the client area.
    m_picture->setGeometry(rect());

    // The window's settings travel with each word list. The editor heard of the list first, so
    // its state files are written and read before the window's own.
    WordList* list = &m_presenter.wordList();
    connect(list, &WordList::aboutToSave, this, [this, list] { list->runListener([this] { saveSettings(); }); });
    connect(list, &WordList::opened, this, [this, list] { list->runListener([this] { reloadSettings(); }); });
}

PlayWindow::~PlayWindow()
{
    m_autoPlayTimer->stop();
    m_screenCovers.reset();
    if (m_lock)
        m_lock->endHook();
}

// --- Event handlers --------------------------------------------------------------------------

void PlayWindow::handleGuardedKey(int& key, Qt::KeyboardModifiers shift, quint64 downTime, bool autoRepeat)
{
    // Both readings are taken before the key acts: what the action costs never counts as quiet
    // before the next key.
    const std::uint32_t now = m_clock.tickCount();
    // The keys' own times are compared only while their clock keeps step with ours: the X
    // server's and the compositor's do, but a virtual keyboard's times may start anew with
    // each of its clients, or stand still. Step is kept while the lag between the two clocks
    // changes by less than the window could ever fall behind.
    const std::uint32_t lag = now - std::uint32_t(downTime);
    const bool keptStep = downTime != 0 && m_lastKeyTime != 0 && downTime != m_lastKeyTime
        && std::abs(std::int32_t(lag - m_lastKeyLag)) < ClockStepToleranceMs;
    const std::uint32_t quiet = keptStep ? ticksBetween(std::uint32_t(m_lastKeyTime), std::uint32_t(downTime))
                                         : ticksBetween(m_lastKeyTick, now);
    m_lastKeyTick = now;
    m_lastKeyTime = downTime;
    m_lastKeyLag = lag;
    if (quiet > KeyGuardMs || (!autoRepeat && isAdultAction(key, shift)))
        handleKey(key, shift);
    key = 0;
}

bool PlayWindow::isAdultAction(int key, Qt::KeyboardModifiers shift) const
{
    if (isAdultKey(key))
        return !m_adultKeysNeedCtrl || (shift & Qt::ControlModifier);
    return key == Vk4 || key == Vk5 || (key >= VkF4 && key <= VkF9) || key == VkF11;
}

void PlayWindow::onPointerMoved(int x, int y)
{
    placeLabel(x, y);
}

void PlayWindow::onPointerOverWord(int x, int y)
{
    placeLabel(x + m_wordLabel->x(), y + m_wordLabel->y());
}

void PlayWindow::onPointerOverPicture(int x, int y)
{
    placeLabel(x + m_picture->x(), y + m_picture->y());
}

void PlayWindow::onPointerPressed(Qt::MouseButton button)
{
    if (button == Qt::LeftButton || button == Qt::MiddleButton)
        showNextEntry();
    else if (button == Qt::RightButton)
        cycleWordColor();
}

void PlayWindow::onWheelTurned(int wheelDelta)
{
    const int size = labelFontSize() + wheelDelta / 10; // truncates toward zero
    setLabelFontSize(std::clamp(size, MinFontSize, MaxFontSize));
}

void PlayWindow::onAutoPlayTick()
{
    showNextEntry();
}

bool PlayWindow::mayClose()
{
    WordList& data = m_presenter.wordList();
    data.setModified(true);
    if (data.isEmpty()) {
        // Nothing to write.
    } else if (!m_sessionEnding && m_presenter.ensureFileName()) { // a cancelled name dialog closes all the same
        // The window (with the covers of the other monitors and the keyboard) goes at once; a
        // list of many photos takes seconds to write, and the program ends once it is written.
        leaveScreen();
        bool saved = false;
        QString reason;
        try {
            saved = data.writeBack();
        } catch (const std::exception& failure) {
            reason = errorText(failure);
        }
        if (!saved) {
            // Nothing is lost: the window comes back with the list and asks what to do.
            comeBack();
            if (!offerSaveElsewhere(reason))
                return false;
        }
    } else if (m_sessionEnding) {
        // Also when the session ended while the name dialog was open (it was closed unanswered).
        leaveScreen();
        writeBackUnasked();
    }
    m_closeDone = true;
    return true;
}

void PlayWindow::leaveScreen()
{
    m_autoPlayTimer->stop();
    m_pictureReload->stop();
    // Hidden, the window lets the keyboard go and its covers go with it.
    hide();
}

void PlayWindow::comeBack()
{
    show();
    if (m_fullShow)
        setGeometry(screen()->geometry());
    applyAutoPlayInterval();
    updateEmptyNotice();
}

bool PlayWindow::offerSaveElsewhere(QString reason)
{
    if (!m_boxes)
        return false; // nobody to ask: the window and the unsaved list stay
    WordList& data = m_presenter.wordList();
    for (;;) {
        const QString question = (reason.isEmpty() ? QString() : reason + QStringLiteral("\n\n"))
            + tr("词表没有保存! 要换一个文件名保存吗?");
        switch (m_boxes->confirm(question, tr("错误"))) {
        case MessageBoxes::Answer::Yes: {
            const QString name = m_presenter.askSaveFileName(tr("Tumbalo(*.tlo)|*.tlo"));
            if (name.isEmpty())
                return false; // the adult changed their mind: back to the window
            // The window is there while the adult chooses: it tells how far the writing is.
            showSavingNotice();
            try {
                if (data.saveToFile(name, savingProgress()))
                    return true;
                reason.clear();
            } catch (const std::exception& failure) {
                reason = errorText(failure); // that place failed too: ask again
            }
            updateEmptyNotice();
            break;
        }
        case MessageBoxes::Answer::No:
            return m_boxes->confirm(tr("不保存就退出吗? 没有保存的修改将会丢失!"), tr("确认"))
                == MessageBoxes::Answer::Yes;
        case MessageBoxes::Answer::Cancel:
            return false;
        }
    }
}

Progress PlayWindow::savingProgress()
{
    // A list of many photos takes seconds: the notice tells how far it is, a few times a second
    // (a repaint of a large screen costs milliseconds).
    auto sinceShown = std::make_shared<QElapsedTimer>();
    sinceShown->start();
    auto shown = std::make_shared<int>(0);
    return [this, sinceShown, shown](int done, int total) {
        const int percent = total > 0 ? done * 100 / total : 0;
        if (percent != *shown && sinceShown->elapsed() >= 250) {
            *shown = percent;
            sinceShown->restart();
            showSavingNotice(percent);
        }
        return true;
    };
}

void PlayWindow::writeBackUnasked()
{
    WordList& data = m_presenter.wordList();
    // Another copy may have saved under this list's name since (both started untitled): its
    // list is not written over.
    try {
        if (!data.fileNameTakenByOther() && data.writeBack())
            return;
    } catch (const std::exception& failure) {
        qWarning("%s", qPrintable(errorText(failure)));
    }
    // Nobody is there to choose another place: the list goes beside the program under a new
    // untitled name, where the adult finds it next time.
    const QString rescue = newUntitledName();
    try {
        if (data.saveToFile(rescue))
            qWarning("The word list was saved as %s", qPrintable(rescue));
    } catch (const std::exception& failure) {
        qWarning("%s", qPrintable(errorText(failure)));
    }
}

void PlayWindow::endSession()
{
    m_sessionEnding = true;
    if (m_closeDone)
        return;
    // A modal window runs an event loop of its own inside this one: it is closed first, and
    // the play window once that loop has unwound (a message box closed this way answers
    // Cancel, a dialog is rejected).
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        QTimer::singleShot(20, this, &PlayWindow::endSession);
        return;
    }
    close();
}

void PlayWindow::writeBackOnQuit()
{
    if (m_closeDone)
        return;
    m_sessionEnding = true;
    mayClose();
}

// --- Operations ------------------------------------------------------------------------------

void PlayWindow::showCurrentEntry()
{
    showEntry(m_presenter.currentEntry());
}

void PlayWindow::showEntry(const WordEntry& entry)
{
    paintEntry(entry);
    if (m_speak)
        m_presenter.speak(entry);
}

void PlayWindow::paintCurrentEntry()
{
    paintEntry(m_presenter.currentEntry());
}

void PlayWindow::paintEntry(const WordEntry& entry)
{
    m_wordLabel->setText(entry.word);
    fitLabel();
    updateEmptyNotice();
    showPicture(entry.pictureFile);
    m_backColor = entry.backColor;
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colorFromValue(m_backColor, QApplication::palette()));
    setPalette(colors);
    m_screenCovers->setColor(colors.color(QPalette::Window));
    repaint(); // on screen now, before anything else is done for it
    prefetchNextPicture(); // decoded while the word is spoken
}

void PlayWindow::showNextEntry()
{
    showEntry(m_presenter.next());
}

void PlayWindow::showPriorEntry()
{
    showEntry(m_presenter.prior());
}

void PlayWindow::speakCurrentEntry(bool force)
{
    if (force || m_speak)
        m_presenter.speakCurrent();
}

void PlayWindow::cycleWordColor()
{
    m_colorIndex = (m_colorIndex + 1) % int(WordColors.size());
    setTextColor(m_wordLabel, WordColors[std::size_t(m_colorIndex)]);
    speakCurrentEntry(false);
}

void PlayWindow::updatePicture()
{
    showPicture(m_presenter.currentEntry().pictureFile);
}

void PlayWindow::showPicture(const QString& fileName)
{
    QImage original;
    QImage scaled;
    if (m_showPicture && !fileName.isEmpty()) {
        // A picture decoded ahead is used as it is; otherwise it is decoded now.
        if (!m_pictureCache->find(fileName, m_picture->size(), original, scaled))
            original = PictureBox::readToFit(fileName, m_picture->size());
    }
    m_picture->setPicture(original, scaled);
    m_picture->setVisible(!original.isNull());
}

void PlayWindow::prefetchNextPicture()
{
    if (!m_showPicture)
        return;
    WordView* view = wordView();
    const int rows = view->rowCount();
    const int row = view->focusedRow();
    if (rows < 2 || row < 0)
        return;
    const qint32 rowId = view->rowIdAt((row + 1) % rows);
    WordList& data = m_presenter.wordList();
    if (data.hasPhotoOf(rowId))
        m_pictureCache->prefetch(data.photoFileNameOf(rowId), m_picture->size());
}

void PlayWindow::placeLabel(int x, int y)
{
    const int w = m_wordLabel->width();
    const int h = m_wordLabel->height();
    // Inside the window's own area: the frame a window manager adds around it would hide the
    // ends of a word fitted to the window's width.
    m_wordLabel->move(clampPosition(x - w / 2, width() - w), clampPosition(y - h / 2, height() - h));
}

int PlayWindow::clampPosition(int value, int limit) const
{
    if (m_textMayLeave)
        return value;
    return std::min(std::max(0, value), limit);
}

void PlayWindow::setFullShow(bool value)
{
    m_fullShow = value;
    const bool wasVisible = isVisible();
    if (value) {
        // Borderless first, then the whole area. Without a window manager nobody acts on
        // the full-screen state, so the geometry is set to the area's as well; before the
        // state, as a new geometry takes a full-area state away again, and a window not yet
        // shown must keep it for its first showing.
        setWindowFlag(Qt::FramelessWindowHint, true);
        const QRect area = screen()->geometry();
        setGeometry(area);
        setWindowState((windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized)) | Qt::WindowFullScreen);
        if (wasVisible) {
            show();
            setGeometry(area);
        }
    } else {
        setWindowState(windowState() & ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
        placeWindowed();
        setWindowFlag(Qt::FramelessWindowHint, false);
        if (wasVisible) {
            show();
            placeWindowed(); // a window manager may have moved it while the frame changed
        }
    }
    m_screenCovers->update();
}

void PlayWindow::showHelp()
{
    HelpWindow help(this, m_adultKeysNeedCtrl);
    help.exec();
}

void PlayWindow::handleKey(int key, Qt::KeyboardModifiers shift)
{
    if (m_adultKeysNeedCtrl && isAdultKey(key) && !(shift & Qt::ControlModifier)) {
        handleWordKey(key, shift);
        return;
    }
    switch (key) {
    case VkEscape:
        close();
        break;
    case VkF1:
        showHelp();
        break;
    case VkF2:
        showEditor();
        break;
    case VkF10:
        showMinimized();
        break;
    case VkF11:
        m_textMayLeave = !m_textMayLeave;
        placeLabel(m_wordLabel->x(), m_wordLabel->y());
        break;
    case VkF12:
        setFullShow(!m_fullShow);
        break;
    default:
        handleWordKey(key, shift);
        break;
    }
}

void PlayWindow::handleWordKey(int key, Qt::KeyboardModifiers shift)
{
    if (m_presenter.getWordText().isEmpty())
        return;
    WordList& data = m_presenter.wordList();
    switch (key) {
    case VkReturn:
        speakCurrentEntry(true);
        break;
    case VkLeft:
    case VkUp:
        showPriorEntry();
        break;
    case Vk4:
        data.markWordFailed();
        break;
    case Vk5:
        data.markPicFailed();
        break;
    // With Ctrl, F4 and F5 mark the failures, as the help tells the adult.
    case VkF4:
        if (shift & Qt::ControlModifier)
            data.markWordFailed();
        else
            data.markWordRead();
        break;
    case VkF5:
        if (shift & Qt::ControlModifier)
            data.markPicFailed();
        else
            data.markPicRead();
        break;
    case VkF6:
        m_wordLabel->setHidden(!m_wordLabel->isHidden());
        break;
    case VkF7:
        m_showPicture = !m_showPicture;
        updatePicture();
        break;
    case VkF8:
        m_speak = !m_speak;
        break;
    case VkF9:
        m_autoPlay = !m_autoPlay;
        applyAutoPlayInterval();
        break;
    default:
        showNextEntry();
        break;
    }
}

void PlayWindow::showEditor()
{
    m_editor.setFileOpened(false);
    m_editor.exec();
    setAutoRunInterval(m_editor.getInterval());
    setLabelFontName(m_editor.getFontName());
    setAdultKeysNeedCtrl(m_editor.getAdultKeysNeedCtrl());
    // A list opened from the editor brings its own display settings and interval.
    if (m_editor.fileOpened())
        reloadSettings();
    m_pictureCache->clear(); // pictures may have changed, or the whole list
    showCurrentEntry();
}

void PlayWindow::editorOpenedWordFile(bool newList)
{
    // Openings while the editor is hidden bring their settings through reloadSettings, and the
    // start file is shown by loadStartFile.
    if (!m_editor.isVisible())
        return;
    // A new list brings no settings: it keeps the display the adult has (font, size, interval,
    // full screen, the adult keys), which its first save writes into it. A list opened
    // earlier in this visit has no settings left to bring either, as the new list took its
    // working folder.
    if (newList)
        m_editor.setFileOpened(false);
    m_pictureCache->clear();
    paintCurrentEntry();
}

void PlayWindow::loadDisplaySettings()
{
    const ListSettings settings = m_presenter.wordList().settings();
    // Full screen unless the list says "False".
    setFullShow(settings.isFullShow());
    // The font face, and the face in effect for the editor's font list.
    setLabelFontName(settings.fontName());
    m_editor.setFontName(labelFontName());
    // The font size, without bounds.
    setLabelFontSize(settings.fontSize(DefaultFontSize));
    // Whether the adult's keys need Ctrl: only "True" (any letter case) switches it on.
    setAdultKeysNeedCtrl(settings.adultKeysNeedCtrl());
    m_editor.setAdultKeysNeedCtrl(m_adultKeysNeedCtrl);
}

void PlayWindow::loadAutoRunInterval()
{
    setAutoRunInterval(m_presenter.wordList().settings().autoRunInterval(DefaultInterval));
    m_editor.setInterval(autoRunInterval());
}

void PlayWindow::reloadSettings()
{
    if (m_editor.isVisible())
        return;
    loadDisplaySettings();
    loadAutoRunInterval();
}

void PlayWindow::saveSettings()
{
    ListSettings settings = m_presenter.wordList().settings();
    settings.setFontSize(labelFontSize());
    settings.setFontName(labelFontName());
    settings.setFullShow(m_fullShow);
    if (!m_fullShow) {
        // The size setFullShow gives back, the window without its frame: a list saved and
        // opened again keeps its window, rather than growing by the frame every time.
        settings.setWindowedSize(size());
    }
    settings.setFirstWord(m_presenter.getWordText());
    settings.setAutoRunInterval(autoRunInterval());
    settings.setAdultKeysNeedCtrl(m_adultKeysNeedCtrl);
}

void PlayWindow::setAdultKeysNeedCtrl(bool value)
{
    m_adultKeysNeedCtrl = value;
    updateEmptyNotice();
}

void PlayWindow::setLabelFontName(const QString& fontName)
{
    if (fontName.isEmpty())
        return;
    QFont font = m_wordLabel->font();
    // Chinese characters and punctuation the chosen face lacks come from the CJK face.
    font.setFamily(fontName.left(MaxFontNameLength));
    m_wordLabel->setFont(withChineseFallback(font));
    fitLabel();
}

QString PlayWindow::labelFontName() const
{
    return m_wordLabel->font().family();
}

void PlayWindow::loadStartFile(const QString& argument)
{
    m_wordLabel->setText(tr("Loading..."));
    fitLabel();
    const QString name = argument.isEmpty() ? newUntitledName() : argument;
    m_pictureCache->clear();
    // A list that cannot be read is said so, with the offer of a copy of its backup; without
    // one, play goes on with a new untitled list, as at a start without a file, rather than
    // ending the program. What the adult adds can then be saved, and the file that could not
    // be read is never written over.
    if (m_editor.openWordFileOrBackup(name).isEmpty())
        m_editor.openWordFile(newUntitledName());
    showCurrentEntry();
}

void PlayWindow::showWithStartFile(const QString& argument)
{
    loadStartFile(argument);
    show();
}

void PlayWindow::associateFileType(const QString& argument)
{
    if (!argument.isEmpty())
        return;
    try {
        FileAssociation::registerExtension(QStringLiteral(".tlo"), programPath(), QStringLiteral("tlo_auto_file"));
    } catch (const std::exception& failure) {
        if (m_boxes)
            m_boxes->showWarning(errorText(failure));
    }
}

std::uint32_t PlayWindow::wmCopyData(const InstanceChannel::OpenListQuery& block)
{
    const QByteArray path = InstanceChannel::copyDataPath(block);
    if (path.isEmpty())
        return 0;
    return sameTextAscii(path, m_presenter.wordList().fileName().toUtf8()) ? InstanceChannel::ownHandle() : 0;
}

void PlayWindow::restoreFromOtherCopy()
{
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    bringToFront(this);
    QWidget* popup = QApplication::activeModalWidget();
    if (popup && popup != this && popup->isVisible() && popup->isEnabled())
        bringToFront(popup);
}

// --- State -----------------------------------------------------------------------------------

WordView* PlayWindow::wordView() const
{
    return m_presenter.view();
}

void PlayWindow::setAutoRunInterval(int milliseconds)
{
    m_interval = std::max(0, milliseconds);
    applyAutoPlayInterval();
}

void PlayWindow::applyAutoPlayInterval()
{
    // An interval of 0 never ticks, as a timer without interval does nothing.
    if (m_autoPlay && m_interval > 0) {
        if (!m_autoPlayTimer->isActive() || m_autoPlayTimer->interval() != m_interval)
            m_autoPlayTimer->start(m_interval);
    } else {
        m_autoPlayTimer->stop();
        m_autoPlayTimer->setInterval(m_interval);
    }
}

void PlayWindow::setLabelFontSize(int points)
{
    m_fontSize = std::max(1, points);
    fitLabel();
}

void PlayWindow::fitLabel()
{
    const QPoint centre = m_wordLabel->geometry().center();
    QFont font = m_wordLabel->font();
    int points = m_fontSize;
    font.setPointSize(points);
    m_wordLabel->setWordWrap(false);
    m_wordLabel->setFont(font);
    m_wordLabel->adjustSize();
    if (!m_textMayLeave) {
        const QSize room = size();
        // The text's size grows nearly in proportion to the font's, so a scaled guess lands
        // close; the loop takes the last steps down.
        while (points > MinFittedFontSize
            && (m_wordLabel->width() > room.width() || m_wordLabel->height() > room.height())) {
            const double scale = std::min(double(room.width()) / std::max(1, m_wordLabel->width()),
                double(room.height()) / std::max(1, m_wordLabel->height()));
            points = std::max(MinFittedFontSize, std::min(points - 1, int(points * scale)));
            font.setPointSize(points);
            m_wordLabel->setFont(font);
            m_wordLabel->adjustSize();
        }
        if (m_wordLabel->width() > room.width() || m_wordLabel->height() > room.height())
            wrapLabel(room);
    }
    placeLabel(centre.x(), centre.y());
}

QSize PlayWindow::wrappedTextSize(const QFont& font, int width) const
{
    const QMargins margins = m_wordLabel->contentsMargins();
    const int inner = std::max(1, width - margins.left() - margins.right());
    const QRect text = QFontMetrics(font).boundingRect(
        QRect(0, 0, inner, QWIDGETSIZE_MAX / 2), int(m_wordLabel->alignment()) | Qt::TextWordWrap, m_wordLabel->text());
    return text.size().grownBy(margins);
}

void PlayWindow::wrapLabel(const QSize& room)
{
    // Too long for one line even at the smallest size: on more lines, broken between words, and
    // in a line without blanks (Chinese) between characters, as large as the lines fit. A word
    // wider than the window on its own gets smaller still.
    const auto fits = [&](int points) {
        QFont font = m_wordLabel->font();
        font.setPointSize(points);
        const QSize size = wrappedTextSize(font, room.width());
        return size.width() <= room.width() && size.height() <= room.height();
    };
    int low = 1;
    int high = m_fontSize;
    if (fits(high)) {
        low = high;
    } else {
        while (high - low > 1) {
            const int middle = low + (high - low) / 2;
            (fits(middle) ? low : high) = middle;
        }
    }
    QFont font = m_wordLabel->font();
    font.setPointSize(low);
    m_wordLabel->setFont(font);
    m_wordLabel->setWordWrap(true);
    m_wordLabel->resize(wrappedTextSize(font, room.width()).boundedTo(room));
}

void PlayWindow::updateEmptyNotice()
{
    const bool empty = wordView()->rowCount() == 0;
    if (empty) {
        const QString editorKey = m_adultKeysNeedCtrl ? QStringLiteral("Ctrl+F2") : QStringLiteral("F2");
        // A list with entries whose filter hides them all needs another word than an empty one.
        m_emptyNotice->setText(m_presenter.wordList().isEmpty()
                ? tr("词表里还没有词。\n按 %1 打开编辑器，添加词语。").arg(editorKey)
                : tr("没有符合编辑器筛选条件的词。\n按 %1 打开编辑器，修改筛选条件。").arg(editorKey));
        m_emptyNotice->setGeometry(rect());
    }
    m_emptyNotice->setVisible(empty);
    if (empty)
        m_emptyNotice->raise();
}

void PlayWindow::showSavingNotice(int percent)
{
    const QString notice = tr("正在保存词表，请稍候……");
    m_emptyNotice->setText(percent > 0 ? notice + QStringLiteral("\n%1%").arg(percent) : notice);
    m_emptyNotice->setGeometry(rect());
    m_emptyNotice->show();
    m_emptyNotice->raise();
    m_emptyNotice->repaint(); // the event loop does not run again before the list is written
}

void PlayWindow::placeWindowed()
{
    QSize wanted = storedWindowedSize();
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    if (!shownOn) {
        resize(wanted);
        return;
    }
    // The frame the window manager adds, as far as it is known yet.
    const QSize frame = frameGeometry().size() - size();
    resize(wanted.boundedTo(shownOn->availableGeometry().size() - frame));
    centerOnScreen(*this, shownOn);
}

QSize PlayWindow::storedWindowedSize() const
{
    return m_presenter.wordList().settings().windowedSize({ DefaultWindowedWidth, DefaultWindowedHeight });
}

// --- Qt events -------------------------------------------------------------------------------

bool PlayWindow::event(QEvent* event)
{
    // Every key, Tab included, is the child's: none moves the focus.
    if (event->type() == QEvent::KeyPress) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void PlayWindow::keyPressEvent(QKeyEvent* event)
{
    event->accept();
    int key = VirtualKeys::fromQt(*event);
    if (isModifierKey(key)) {
        // Whether it is a key of its own or the start of a chord shows only when it comes up;
        // until then it neither acts nor starts the guard for the chord's main key.
        if (!event->isAutoRepeat())
            m_modifierDown = key;
        return;
    }
    m_modifierDown = 0;
    handleGuardedKey(key, event->modifiers(), event->timestamp(), event->isAutoRepeat());
}

void PlayWindow::keyReleaseEvent(QKeyEvent* event)
{
    event->accept();
    if (event->isAutoRepeat())
        return;
    int key = VirtualKeys::fromQt(*event);
    if (key == 0 || key != m_modifierDown)
        return;
    // A modifier pressed and let go alone: a key like any other for the child, which goes down
    // as it is let go.
    m_modifierDown = 0;
    handleGuardedKey(key, Qt::NoModifier, event->timestamp());
}

void PlayWindow::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->position().toPoint();
    onPointerMoved(point.x(), point.y());
}

void PlayWindow::wheelEvent(QWheelEvent* event)
{
    onWheelTurned(event->angleDelta().y());
    event->ignore(); // not marked as handled
}

void PlayWindow::closeEvent(QCloseEvent* event)
{
    if (mayClose())
        event->accept();
    else
        event->ignore();
}

void PlayWindow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    m_picture->setGeometry(rect());
    m_emptyNotice->setGeometry(rect());
    fitLabel();
    if (m_picture->isVisible())
        m_pictureReload->start();
}

bool PlayWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_wordLabel || watched == m_picture) {
        if (event->type() == QEvent::MouseMove) {
            const QPoint point = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (watched == m_wordLabel)
                onPointerOverWord(point.x(), point.y());
            else
                onPointerOverPicture(point.x(), point.y());
            return true;
        }
        // The second press of a double click is a click of its own for a toddler.
        if ((event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
            && watched == m_wordLabel) {
            onPointerPressed(static_cast<QMouseEvent*>(event)->button());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// --- Drops -----------------------------------------------------------------------------------

QString PlayWindow::droppedList(const QMimeData* data)
{
    if (!data || data->urls().size() != 1 || !data->urls().first().isLocalFile())
        return {};
    const QString name = data->urls().first().toLocalFile();
    const QFileInfo info(name);
    return info.isFile() && info.suffix().compare(QStringLiteral("tlo"), Qt::CaseInsensitive) == 0 ? name : QString();
}

void PlayWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (!droppedList(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void PlayWindow::dropEvent(QDropEvent* event)
{
    const QString name = droppedList(event->mimeData());
    if (name.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    m_pictureCache->clear();
    // The list's display settings come with it, as after every opening while the editor is hidden.
    try {
        m_editor.openWordFile(name);
    } catch (const std::exception& failure) {
        // The list that was open stays open and playing.
        if (m_boxes)
            m_boxes->showError(errorText(failure));
    }
    showCurrentEntry();
}
