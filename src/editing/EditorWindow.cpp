// SPDX-License-Identifier: GPL-3.0-or-later
#include "EditorWindow.h"

#include "ClipDialog.h"
#include "Clipboard.h"
#include "ColorDialogs.h"
#include "EditorControls.h"
#include "EditorGrid.h"
#include "EntryBoxes.h"
#include "Error.h"
#include "FileDialogs.h"
#include "FontFallback.h"
#include "Language.h"
#include "ListSettings.h"
#include "MessageBoxes.h"
#include "PathUtils.h"
#include "PictureFiles.h"
#include "ProgramFolder.h"
#include "ProgressRunner.h"
#include "QtColorDialogs.h"
#include "QtProgressRunner.h"
#include "WindowPlace.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

#include "ui_EditorWindow.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMimeData>
#include <QScreen>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {

// The file-type lists of the dialogs.
const char* const OpenFilter = QT_TRANSLATE_NOOP("EditorWindow", "Tumbalo(*.tlo)|*.tlo");
const char* const AppendFilter = QT_TRANSLATE_NOOP("EditorWindow", "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*");
const char* const ExportFilter = QT_TRANSLATE_NOOP("EditorWindow", "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt");
// The picture dialog's two filters: the pictures this program reads, and every file.
const char* const PictureFilterName = QT_TRANSLATE_NOOP("EditorWindow", "图片");
const char* const AllFilesFilterName = QT_TRANSLATE_NOOP("EditorWindow", "所有文件");
// The language list's items: following the desktop, Chinese, English.
const QStringList LanguageCodes { QString(), QStringLiteral("zh"), QStringLiteral("en") };
// The voice list: first the choice that lets the voice follow the text, then the voices in
// the presenter's order.
constexpr int FollowTextItem = 0;
constexpr int FirstVoiceItem = 1;
// The state files in the list's working folder.
const QString GridLayoutFile = QStringLiteral("Grid.ini");
const QString GridFilterFile = QStringLiteral("Grid.Flt");

// A button that stands for an action: its caption, its enabled state and its click.
void bindButton(QPushButton* button, QAction* action)
{
    button->setText(action->text());
    button->setEnabled(action->isEnabled());
    QObject::connect(button, &QPushButton::clicked, action, &QAction::trigger);
    QObject::connect(action, &QAction::changed, button, [button, action] {
        button->setText(action->text());
        button->setEnabled(action->isEnabled());
    });
}

} // namespace

EditorWindow::EditorWindow(EditorServices services, QWidget* parent)
    : QDialog(parent)
    , m_ui(std::make_unique<Ui::EditorWindow>())
    , m_services(services)
    , m_recordViewUpdate(new QTimer(this))
    , m_actionPoll(new QTimer(this))
{
    if (!m_services.colors) {
        m_ownColors = std::make_unique<QtColorDialogs>(this);
        m_services.colors = m_ownColors.get();
    }
    if (!m_services.progress) {
        m_ownProgress = std::make_unique<QtProgressRunner>(this);
        m_services.progress = m_ownProgress.get();
    }
    m_ui->setupUi(this);
    // Chinese words and punctuation in the grid, the entry boxes and the progress table come
    // from a complete CJK face (the form's own captions keep the face and the sizes they had).
    for (QWidget* words : { static_cast<QWidget*>(m_ui->entryGrid), static_cast<QWidget*>(m_ui->wordEdit),
             static_cast<QWidget*>(m_ui->categoryEdit),
             m_ui->progressPage->findChild<QWidget*>(QStringLiteral("ProgressTable")) }) {
        if (!words)
            continue;
        // A table's captions keep theirs: the CJK face's taller lines would make the editor
        // taller than its form.
        auto* table = qobject_cast<QTableView*>(words);
        const QFont captions = table ? table->horizontalHeader()->font() : QFont();
        words->setFont(withChineseFallback(words->font()));
        if (table)
            table->horizontalHeader()->setFont(captions);
    }
    // What the form cannot say: the play glyph comes from the style, the list side starts 250
    // pixels wide, the window opens in the middle of the screen.
    m_ui->playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_ui->splitter->setSizes({ 250, 302 });
    centerOnScreen(*this);
    m_ui->saveAction->setEnabled(false);
    bindButton(m_ui->saveButton, m_ui->saveAction);
    bindButton(m_ui->openButton, m_ui->openAction);
    bindButton(m_ui->newButton, m_ui->newAction);
    bindButton(m_ui->removeDuplicatesButton, m_ui->removeDuplicatesAction);
    m_ui->entryGrid->setNavigator(m_ui->navigator);
    m_ui->statusLine->hide();
    // Files dropped anywhere on the window reach the window, which finds out where they landed.
    setAcceptDrops(true);
    m_ui->entryGrid->viewport()->setAcceptDrops(false);
    m_entryBoxes
        = new EntryBoxes(m_ui->wordEdit, m_ui->categoryEdit, m_ui->statusEdit, m_ui->colorBox, m_services.colors, this);
    m_recordViewUpdate->setSingleShot(true);
    m_recordViewUpdate->setInterval(0);
    m_actionPoll->setInterval(250);
    connectParts();
    createClipDialog();
}

EditorWindow::~EditorWindow()
{
    // A window that goes while shown is hidden first, as closing it would, while all of it is
    // still there: what the adult typed goes into its entry, and a box losing the focus on the
    // way finds the whole window.
    hide();
    deleteClipDialog();
}

// --- The window ------------------------------------------------------------------------------

void EditorWindow::connectParts()
{
    EditorGrid* grid = m_ui->entryGrid;
    connect(m_recordViewUpdate, &QTimer::timeout, this, &EditorWindow::onFocusedEntryChanged);
    connect(m_actionPoll, &QTimer::timeout, this, &EditorWindow::updateSaveAction);
    connect(m_actionPoll, &QTimer::timeout, this, &EditorWindow::updateNavigator);
    connect(m_actionPoll, &QTimer::timeout, this, &EditorWindow::reportDamagedMedia);

    connect(grid, &EditorGrid::editsDue, this, [this] { guarded([this] { postPendingEdits(); }); });
    connect(grid, &EditorGrid::entryAboutToGo, m_entryBoxes, &EntryBoxes::dropTyped);
    connect(grid, &EditorGrid::navigated, this, &EditorWindow::updateRecordView);
    connect(grid, &EditorGrid::failed, this, &EditorWindow::showError);
    connect(grid, &EditorGrid::editingChanged, this, &EditorWindow::updateNavigator);
    connect(grid, &EditorGrid::editsCancelled, this, &EditorWindow::cancelTyped);
    connect(m_entryBoxes, &EntryBoxes::editsChanged, this, &EditorWindow::updateSaveAction);
    connect(m_entryBoxes, &EntryBoxes::editsChanged, this, &EditorWindow::updateNavigator);
    connect(m_entryBoxes, &EntryBoxes::failed, this, &EditorWindow::showError);

    connect(m_ui->wordFilterEdit, &QLineEdit::textChanged, this, &EditorWindow::onWordFilterEdited);
    connect(m_ui->pictureFilterBox, &QComboBox::currentIndexChanged, this, &EditorWindow::onPictureFilterChosen);
    connect(m_ui->clipFilterBox, &QComboBox::currentIndexChanged, this, &EditorWindow::onPictureFilterChosen);
    connect(m_ui->practiceFilterCheck, &QCheckBox::toggled, this, &EditorWindow::onPictureFilterChosen);
    connect(m_ui->voiceBox, &QComboBox::currentIndexChanged, this, &EditorWindow::onVoiceChosen);
    // The language is the user's choice, not the list's, and takes effect at the next start.
    m_ui->languageBox->setCurrentIndex(std::max(0, int(LanguageCodes.indexOf(storedLanguage()))));
    connect(
        m_ui->languageBox, &QComboBox::activated, this, [](int index) { storeLanguage(LanguageCodes.value(index)); });

    connect(m_ui->playButton, &QToolButton::clicked, this, &EditorWindow::playClip);
    connect(m_ui->clipButton, &QPushButton::clicked, this, &EditorWindow::showClipDialog);
    connect(m_ui->clearPictureButton, &QPushButton::clicked, this, &EditorWindow::clearPicture);
    connect(m_ui->pastePictureButton, &QPushButton::clicked, this, &EditorWindow::pastePicture);
    connect(m_ui->copyPictureButton, &QPushButton::clicked, this, &EditorWindow::copyPicture);
    connect(m_ui->pictureFromFileButton, &QPushButton::clicked, this, &EditorWindow::choosePictureFile);
    connect(m_ui->speakButton, &QPushButton::clicked, this, &EditorWindow::speakWord);
    connect(m_ui->exportButton, &QPushButton::clicked, this, &EditorWindow::exportEntries);
    connect(m_ui->appendFromButton, &QPushButton::clicked, this, &EditorWindow::appendFromFile);
    connect(m_ui->fromFolderButton, &QPushButton::clicked, this, &EditorWindow::appendFromFolder);

    connect(m_ui->saveAction, &QAction::triggered, this, &EditorWindow::save);
    connect(m_ui->openAction, &QAction::triggered, this, &EditorWindow::openList);
    connect(m_ui->newAction, &QAction::triggered, this, &EditorWindow::newList);
    connect(m_ui->pasteLinesAction, &QAction::triggered, this, &EditorWindow::pasteLines);
    connect(m_ui->removeDuplicatesAction, &QAction::triggered, this, &EditorWindow::removeDuplicates);
}

template <typename Command> void EditorWindow::guarded(Command command)
{
    try {
        command();
    } catch (const std::exception& failure) {
        showError(errorText(failure));
    }
}

void EditorWindow::showError(const QString& text)
{
    if (m_services.boxes)
        m_services.boxes->showError(text);
}

void EditorWindow::runListCommand(const QString& caption, bool canCancel, const std::function<bool()>& ready,
    const std::function<int(const Progress&)>& work, const std::function<void(int count, bool finished)>& done)
{
    guarded([&] {
        postPendingEdits();
        if (ready && !ready())
            return;
        int count = 0;
        bool stopped = false;
        m_services.progress->run(caption, canCancel, [&](const Progress& progress) {
            if (!progress) {
                count = work(progress);
                return;
            }
            // The work learns of the adult's cancel through Progress; the command learns of it here.
            count = work([&progress, &stopped](int steps, int total) {
                const bool go = progress(steps, total);
                stopped = stopped || !go;
                return go;
            });
        });
        if (done)
            done(count, !stopped);
    });
    updateCaption();
    updateRecordView();
}

void EditorWindow::showStatusLine(const QString& text)
{
    m_ui->statusLine->setText(text);
    // An empty line takes no room from the grid.
    m_ui->statusLine->setVisible(!text.isEmpty());
}

QString EditorWindow::statusLine() const
{
    return m_ui->statusLine->text();
}

void EditorWindow::refuse(const QString& text)
{
    if (m_services.boxes)
        m_services.boxes->showInformation(text, tr("信息"));
}

void EditorWindow::reportDamagedMedia()
{
    // Not over another dialog of the editor (a progress dialog, a file dialog), nor twice.
    WordList* collection = wordList();
    if (!collection || m_reportingDamage || !isVisible()
        || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this))
        return;
    const QStringList words = collection->takeDamagedMediaWords();
    if (words.isEmpty() || !m_services.boxes)
        return;
    constexpr qsizetype Shown = 20;
    QString list = QStringList(words.mid(0, Shown)).join(QLatin1Char('\n'));
    if (words.size() > Shown)
        list += QLatin1Char('\n') + tr("……还有 %1 个词条").arg(words.size() - Shown);
    m_reportingDamage = true;
    m_services.boxes->showWarning(tr("下列词条的图片或录音已损坏，无法显示或播放：\n\n%1\n\n"
                                     "保存词表时会原样保留这些文件，不会丢失。可以为这些词条重新选择图片或重新录音。")
                                      .arg(list),
        tr("图片或录音已损坏"));
    m_reportingDamage = false;
}

void EditorWindow::reportCount(const QString& done, int count, bool finished)
{
    // A stopped run keeps what it did: the adult learns how much that was.
    const QString text = done.arg(count);
    showStatusLine(finished ? text : tr("操作已取消。") + text);
}

WordList* EditorWindow::wordList() const
{
    return m_presenter ? &m_presenter->wordList() : nullptr;
}

// --- What the play window calls ----------------------------------------------------------------

void EditorWindow::setWordPresenter(WordPresenter* presenter)
{
    TUMBALO_ASSERT(presenter && presenter->view(), QStringLiteral("The editor needs a presenter with its view"));
    // The presenter, and its word view, which the grid and the boxes show from now on.
    m_presenter = presenter;
    m_view = presenter->view();
    m_ui->entryGrid->setWordView(m_view);
    m_entryBoxes->setWordView(m_view);
    m_ui->progressPage->setWordView(m_view);
    connect(m_view, &WordView::focusedRowChanged, this, &EditorWindow::scheduleRecordView);
    connect(m_view, &QAbstractItemModel::dataChanged, this, &EditorWindow::scheduleRecordView);
    connect(m_view, &QAbstractItemModel::rowsInserted, this, &EditorWindow::scheduleRecordView);
    connect(m_view, &QAbstractItemModel::rowsRemoved, this, &EditorWindow::scheduleRecordView);
    connect(m_view, &QAbstractItemModel::modelReset, this, &EditorWindow::scheduleRecordView);
    // The presenter's view goes before the rest of it.
    connect(m_view, &QObject::destroyed, this, &EditorWindow::presenterGone);
    // The audio clip window works with the same presenter.
    m_clipDialog->setWordPresenter(presenter);
    // The voices, with the one in use selected (none when the voice follows the text). The
    // speech engine may still be reading them at the program's start: the list is filled
    // once it has them, and a list's voice setting read meanwhile is applied then.
    m_voicesListed = false;
    m_pendingVoiceName.clear();
    const QPointer<EditorWindow> self(this);
    WordPresenter* listedBy = presenter;
    m_presenter->whenVoicesKnown([self, listedBy] {
        if (self && self->m_presenter == listedBy)
            self->fillVoiceList();
    });
    // The grid's state goes into every saved archive and comes back with every opening.
    for (const QMetaObject::Connection& connection : std::as_const(m_listConnections))
        disconnect(connection);
    WordList* list = &m_presenter->wordList();
    m_listConnections = {
        connect(list, &WordList::aboutToSave, this,
            [this, list] { list->runListener([this, list] { saveGridSetting(list); }); }),
        connect(list, &WordList::opened, this,
            [this, list] { list->runListener([this, list] { loadGridSetting(list); }); }),
    };
    scheduleRecordView();
    updateCaption();
}

WordView* EditorWindow::wordView() const
{
    return m_view;
}

void EditorWindow::presenterGone()
{
    m_presenter = nullptr;
    if (m_clipDialog)
        m_clipDialog->setWordPresenter(nullptr);
}

bool EditorWindow::openWordFile(const QString& fileName)
{
    if (!m_presenter || WordList::trimBlanks(fileName).isEmpty())
        return false;
    postPendingEdits();
    m_ui->entryGrid->dropUntouchedNewEntry();
    m_ui->entryGrid->endCellDrag();
    const bool opened = m_presenter->openWordList(fileName);
    // The adult may have called the opening off at the question about unsaved changes.
    const bool replaced = opened && sameFile(wordList()->fileName(), fileName);
    const bool newList = replaced && !QFileInfo(fileName).isFile();
    if (newList)
        clearSortAndFilters();
    if (opened)
        updateCaption();
    if (isVisible()) {
        updateRecordView();
        fitListToColumns(); // the list's layout may have widened its columns
    }
    if (replaced)
        emit wordFileOpened(newList);
    return opened;
}

QString EditorWindow::openWordFileOrBackup(const QString& fileName)
{
    QString name = fileName;
    try {
        if (openWordFile(name) && sameFile(wordList()->fileName(), name))
            return name;
        return {};
    } catch (const std::exception& failure) {
        showError(errorText(failure));
    }
    name = offerBackupCopy(fileName);
    if (name.isEmpty())
        return {};
    try {
        if (openWordFile(name) && sameFile(wordList()->fileName(), name))
            return name;
    } catch (const std::exception& failure) {
        showError(errorText(failure));
    }
    return {};
}

QString EditorWindow::offerBackupCopy(const QString& fileName)
{
    if (!m_services.boxes)
        return {};
    const QString shown = QDir::toNativeSeparators(fileName);
    const QString backup = WordList::backupNameOf(fileName);
    if (sameFile(backup, fileName) || !WordList::listOpens(backup)) {
        m_services.boxes->showInformation(tr("词表“%1”无法打开。这个文件没有被改动。").arg(shown), tr("词表无法打开"));
        return {};
    }
    if (m_services.boxes->confirm(tr("词表“%1”无法打开。这个文件没有被改动。\n\n"
                                     "它的备份“%2”可以打开。要复制一份备份并打开这个副本吗？备份本身不会被改动。")
                                      .arg(shown, QDir::toNativeSeparators(backup)),
            tr("词表无法打开"))
        != MessageBoxes::Answer::Yes)
        return {};
    // A name beside the list that nothing has yet; QFile::copy never replaces a file.
    const QString base = removeExt(fileName);
    for (int n = 1; n < 1000; ++n) {
        const QString copy
            = base + (n == 1 ? tr("（备份副本）") : tr("（备份副本 %1）").arg(n)) + QStringLiteral(".tlo");
        if (QFileInfo::exists(copy))
            continue;
        if (QFile::copy(backup, copy))
            return copy;
        if (!QFileInfo::exists(copy))
            break;
    }
    showError(tr("备份“%1”无法复制到它旁边。").arg(QDir::toNativeSeparators(backup)));
    return {};
}

int EditorWindow::getInterval() const
{
    bool ok = false;
    const int value = m_ui->intervalBox->cleanText().trimmed().toInt(&ok);
    return ok ? value : DefaultInterval;
}

void EditorWindow::setInterval(int milliseconds)
{
    m_ui->intervalBox->setValue(milliseconds);
}

QString EditorWindow::getFontName() const
{
    return m_ui->fontBox->currentText();
}

void EditorWindow::setFontName(const QString& fontName)
{
    m_ui->fontBox->setCurrentText(fontName);
}

bool EditorWindow::getAdultKeysNeedCtrl() const
{
    return m_ui->adultKeysNeedCtrlCheck->isChecked();
}

void EditorWindow::setAdultKeysNeedCtrl(bool value)
{
    m_ui->adultKeysNeedCtrlCheck->setChecked(value);
}

void EditorWindow::updateCaption()
{
    // The list's own file name: after a save under a new name, or after an opening that was
    // called off at the question about unsaved changes, this is the file really open.
    const QString name = wordList() ? wordList()->fileName() : QString();
    setWindowTitle(name.isEmpty() ? tr("Editor") : tr("Editor--") + name);
}

// --- Event handlers --------------------------------------------------------------------------

void EditorWindow::createClipDialog()
{
    m_clipDialog = new ClipDialog(m_services.dialogs, m_services.boxes, this);
}

void EditorWindow::deleteClipDialog()
{
    delete m_clipDialog;
    m_clipDialog = nullptr;
}

void EditorWindow::onShown()
{
    // What the status line said belongs to the adult's last visit.
    showStatusLine(QString());
    // Marks given in play since the editor was last shown decide what needs practice now.
    if (m_view && m_view->practiceFilter())
        refreshFilter();
    m_ui->entryGrid->followFocus();
    updateRecordView();
    // The keyboard starts on the grid: keys a child presses on the way in must not land in
    // the word filter and hide every entry.
    m_ui->entryGrid->setFocus(Qt::OtherFocusReason);
}

void EditorWindow::fitListToColumns()
{
    QList<int> sizes = m_ui->splitter->sizes();
    const int missing = m_ui->entryGrid->widthForColumns() - m_ui->entryGrid->width();
    if (missing <= 0 || sizes.size() != 2)
        return;
    const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
    const int room = shownOn ? shownOn->availableGeometry().width() - frameGeometry().width() : missing;
    const int grow = std::clamp(room, 0, missing);
    // Half to each side, so a window in the middle of the screen stays there.
    const int left = shownOn ? std::max(shownOn->availableGeometry().left(), x() - grow / 2) : x();
    setGeometry(QRect(QPoint(left + geometry().x() - x(), geometry().y()), QSize(width() + grow, height())));
    // Whatever the window could not grow by comes from the entry side.
    sizes[0] += missing;
    sizes[1] = std::max(0, sizes[1] + grow - missing);
    m_ui->splitter->setSizes(sizes);
}

void EditorWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    fitListToColumns();
    m_actionPoll->start();
    onShown();
}

void EditorWindow::hideEvent(QHideEvent* event)
{
    m_actionPoll->stop();
    guarded([this] { postPendingEdits(); });
    m_ui->entryGrid->dropUntouchedNewEntry();
    m_ui->entryGrid->endCellDrag();
    QDialog::hideEvent(event);
}

void EditorWindow::closeEvent(QCloseEvent* event)
{
    guarded([this] { postPendingEdits(); });
    QDialog::closeEvent(event);
}

void EditorWindow::onFocusedEntryChanged()
{
    m_ui->entryGrid->followFocus();
    // While hidden the play window walks the view; the entry side catches up when shown.
    if (isVisible())
        updateRecordView();
}

void EditorWindow::onGridFilterChanged()
{
    // The focus may move with the filter as well: one catching up for both.
    scheduleRecordView();
}

void EditorWindow::scheduleRecordView()
{
    m_recordViewUpdate->start();
}

void EditorWindow::onWordFilterEdited()
{
    setWordFilter(m_ui->wordFilterEdit->text());
}

void EditorWindow::onPictureFilterChosen()
{
    if (!m_loadingSettings)
        refreshFilter();
}

void EditorWindow::playClip()
{
    if (m_presenter)
        m_presenter->playClip();
}

void EditorWindow::showClipDialog()
{
    if (!m_presenter)
        return;
    guarded([this] { postPendingEdits(); });
    m_clipDialog->exec();
    m_presenter->stopClip();
    updateRecordView();
}

void EditorWindow::choosePictureFile()
{
    if (!m_presenter || m_presenter->isGridEmpty())
        return;
    const QString patterns = PictureFiles::picturePatterns().join(QLatin1Char(';'));
    const QString filter = tr(PictureFilterName) + QLatin1Char('|') + patterns + QLatin1Char('|')
        + tr(AllFilesFilterName) + QStringLiteral("|*");
    const QString fileName = askOpenFileName(filter);
    if (WordList::trimBlanks(fileName).isEmpty())
        return;
    dropPicture(-1, fileName);
}

void EditorWindow::copyPicture()
{
    if (m_ui->picture->hasPicture() && m_services.board)
        m_services.board->setImage(m_ui->picture->picture());
}

void EditorWindow::onVoiceChosen()
{
    if (!m_presenter)
        return;
    const int item = m_ui->voiceBox->currentIndex();
    guarded([this, item] {
        if (item == FollowTextItem)
            m_presenter->followTextWithVoice();
        else
            m_presenter->selectVoice(item - FirstVoiceItem); // nothing for no item at all
    });
}

void EditorWindow::speakWord()
{
    if (!m_presenter || m_presenter->getWordText().isEmpty())
        return;
    guarded([this] { m_presenter->speakText(); });
}

void EditorWindow::appendFromFile()
{
    if (!m_presenter)
        return;
    const QString fileName = askOpenFileName(tr(AppendFilter));
    if (WordList::trimBlanks(fileName).isEmpty())
        return;
    runListCommand(
        tr("Appending entries..."), true,
        [&] {
            // A typed name that names no file appends nothing: say so rather than nothing at all.
            if (QFileInfo(fileName).isFile())
                return true;
            refuse(tr("找不到文件 \"%1\",没有添加任何词条。").arg(fileName));
            return false;
        },
        [&](const Progress& progress) { return m_presenter->appendFrom(fileName, progress); },
        [this](int count, bool finished) { reportCount(tr("已添加 %1 个词条。"), count, finished); });
}

void EditorWindow::appendFromFolder()
{
    if (!m_presenter)
        return;
    const QString folder = askFolderName();
    if (WordList::trimBlanks(folder).isEmpty())
        return;
    runListCommand(
        tr("Appending entries..."), true, {},
        [&](const Progress& progress) { return wordList()->appendFromPath(folder, progress); },
        [&](int count, bool finished) {
            if (count == 0 && finished)
                refuse(whyNothingFromFolder(folder));
            else
                reportCount(tr("已添加 %1 个词条。"), count, finished);
        });
}

QString EditorWindow::whyNothingFromFolder(const QString& folder) const
{
    // Only an unpacked list has its list file; a folder of pictures or sounds is no list.
    if (sameFile(folder, wordList()->dataDir()))
        return tr("\"%1\" 是当前词表自己的文件夹,没有添加任何词条。").arg(folder);
    if (!QFileInfo(QDir(folder).filePath(QFileInfo(wordList()->listFileName()).fileName())).isFile())
        return tr("\"%1\" 不是词表文件夹(其中没有词表文件 %2),没有添加任何词条。")
            .arg(folder, QFileInfo(wordList()->listFileName()).fileName());
    return tr("\"%1\" 中的词表没有词条,没有添加任何词条。").arg(folder);
}

void EditorWindow::exportEntries()
{
    if (!m_presenter)
        return;
    const QString fileName = m_presenter->askSaveFileName(tr(ExportFilter));
    if (WordList::trimBlanks(fileName).isEmpty())
        return;
    runListCommand(
        tr("Exporting..."), true,
        [&] {
            // Told before any work starts: an export onto the list's own file would replace it.
            wordList()->checkExportTarget(fileName);
            return true;
        },
        [&](const Progress& progress) { return m_presenter->exportToFile(fileName, progress); },
        [&](int count, bool) {
            // A run stopped on the way writes nothing at all.
            if (count >= 0)
                showStatusLine(tr("已导出 %1 个词条到 \"%2\"。").arg(count).arg(fileName));
            else
                showStatusLine(tr("导出已取消,没有写入 \"%1\"。").arg(fileName));
        });
}

void EditorWindow::save()
{
    WordPresenter* presenter = m_presenter;
    if (!presenter)
        return;
    runListCommand(
        tr("Saving..."), false,
        // An untitled list asks for its name before the progress dialog comes up.
        [presenter] { return presenter->wordList().modified() && presenter->ensureFileName(); },
        [presenter](const Progress& progress) {
            // A list of many photos takes a while: the dialog shows how far the writing is.
            presenter->saveIfModified(false, progress);
            return 0;
        },
        {});
}

void EditorWindow::updateSaveAction()
{
    // A word typed into a box and not yet posted is a change to save as well.
    m_ui->saveAction->setEnabled(wordList() && (wordList()->modified() || m_entryBoxes->hasTyped()));
}

void EditorWindow::openList()
{
    if (!m_presenter)
        return;
    const QString fileName = askOpenFileName(tr(OpenFilter));
    // Opening that stopped at the question about unsaved changes opened nothing.
    if (!openWordFileOrBackup(fileName).isEmpty())
        setFileOpened(true);
    updateCaption();
    updateRecordView();
}

void EditorWindow::newList()
{
    newWordFile();
}

void EditorWindow::pasteLines()
{
    if (!m_presenter)
        return;
    runListCommand(
        tr("Pasting lines..."), true, {}, [this](const Progress& progress) { return wordList()->pasteLines(progress); },
        [this](int count, bool finished) {
            if (count == 0 && finished)
                refuse(tr("剪贴板中没有文字,没有添加任何词条。"));
            else
                reportCount(tr("已粘贴 %1 个词条。"), count, finished);
        });
}

void EditorWindow::removeDuplicates()
{
    if (!m_presenter)
        return;
    runListCommand(
        tr("Deleting duplicates..."), true, {},
        [this](const Progress& progress) { return wordList()->deleteDuplicates(progress); },
        [this](int count, bool finished) {
            if (count == 0 && finished)
                showStatusLine(tr("没有重复的词条。"));
            else
                reportCount(tr("已清除 %1 个重复的词条。"), count, finished);
        });
}

// --- The entry side --------------------------------------------------------------------------

void EditorWindow::updateRecordView()
{
    // The boxes edit the current entry, so they work only while the grid shows one.
    m_entryBoxes->setEnabled(m_presenter && !m_presenter->isGridEmpty());
    // Every command stays available; one without an object does nothing. Saving only while
    // there is something to save.
    for (QAction* action :
        { m_ui->saveAction, m_ui->openAction, m_ui->newAction, m_ui->pasteLinesAction, m_ui->removeDuplicatesAction })
        action->setEnabled(true);
    for (QAbstractButton* button : std::initializer_list<QAbstractButton*> { m_ui->playButton, m_ui->clipButton,
             m_ui->clearPictureButton, m_ui->pastePictureButton, m_ui->pictureFromFileButton, m_ui->copyPictureButton,
             m_ui->speakButton, m_ui->exportButton, m_ui->appendFromButton, m_ui->fromFolderButton, m_ui->saveButton,
             m_ui->openButton, m_ui->newButton, m_ui->removeDuplicatesButton })
        button->setEnabled(true);
    updateSaveAction();
    m_entryBoxes->show();
    updateNavigator();
    // The row labels and the picture follow the focused row.
    updateRowLabels();
    showPicture();
}

void EditorWindow::updateRowLabels()
{
    m_ui->rowCountLabel->setText(QString::number(m_view ? m_view->rowCount() : 0));
    m_ui->currentIndexLabel->setText(QString::number(m_view ? m_view->focusedRow() + 1 : 0));
}

void EditorWindow::showPicture()
{
    m_ui->picture->clear();
    if (m_presenter)
        m_ui->picture->setPicture(m_presenter->displayPicture());
}

void EditorWindow::postPendingEdits()
{
    m_ui->entryGrid->commitEdit();
    m_entryBoxes->postTyped();
}

void EditorWindow::updateNavigator()
{
    m_ui->navigator->setEditing(m_ui->entryGrid->editing() || m_entryBoxes->hasTyped());
}

void EditorWindow::cancelTyped()
{
    m_entryBoxes->dropTyped();
    m_entryBoxes->show();
    updateNavigator();
}

void EditorWindow::pastePicture()
{
    // Only an entry the grid shows gets a picture: with every row hidden the table's current
    // record is one the adult cannot see.
    if (m_presenter && !m_presenter->isGridEmpty()) {
        guarded([this] {
            postPendingEdits();
            if (wordList()->pastePhoto().isNull())
                refuse(tr("剪贴板中没有图片,也没有图片文件。"));
        });
    }
    updateRecordView();
}

// --- Drops -----------------------------------------------------------------------------------

QStringList EditorWindow::droppedFiles(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return {};
    QStringList files;
    for (const QUrl& url : data->urls()) {
        // An address on the web is no file of the family's: the whole drop is refused.
        if (!url.isLocalFile())
            return {};
        files.append(url.toLocalFile());
    }
    return files;
}

void EditorWindow::dragEnterEvent(QDragEnterEvent* event)
{
    if (m_presenter && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorWindow::dragMoveEvent(QDragMoveEvent* event)
{
    if (m_presenter && !droppedFiles(event->mimeData()).isEmpty())
        event->acceptProposedAction();
    else
        event->ignore();
}

void EditorWindow::dropEvent(QDropEvent* event)
{
    const QStringList files = droppedFiles(event->mimeData());
    if (!m_presenter || files.isEmpty()) {
        event->ignore();
        return;
    }
    event->acceptProposedAction();
    int row = -1;
    const QString& first = files.first();
    if (files.size() == 1 && pictureDropAt(event->position().toPoint(), row)
        && (PictureFiles::isPictureName(first) || PictureFiles::looksLikePicture(first)))
        dropPicture(row, first);
    else
        dropOnList(files);
}

bool EditorWindow::pictureDropAt(const QPoint& point, int& row) const
{
    const QWidget* target = childAt(point);
    if (!target || m_presenter->isGridEmpty())
        return false;
    if (target == m_ui->picture || m_ui->picture->isAncestorOf(target)) {
        row = -1;
        return true;
    }
    QWidget* viewport = m_ui->entryGrid->viewport();
    if (target != viewport && !viewport->isAncestorOf(target))
        return false;
    const QModelIndex index = m_ui->entryGrid->indexAt(viewport->mapFrom(this, point));
    if (!index.isValid())
        return false;
    row = index.row();
    return true;
}

void EditorWindow::dropPicture(int row, const QString& fileName)
{
    guarded([&] {
        postPendingEdits();
        if (row >= 0 && m_view)
            m_view->setFocusedRow(row);
        wordList()->storePhotoFile(fileName);
    });
    updateRecordView();
}

void EditorWindow::dropOnList(const QStringList& files)
{
    ListSources sources;
    QStringList skipped;
    runListCommand(
        tr("Appending entries..."), true,
        [&] {
            // Sorted out before anything changes: a file that is none of these refuses the drop.
            sources = PictureFiles::sort(files);
            return true;
        },
        [&](const Progress& progress) { return wordList()->appendSources(sources, progress, &skipped); },
        [&](int count, bool finished) {
            reportCount(tr("已添加 %1 个词条。"), count, finished);
            if (!skipped.isEmpty())
                showError(tr("这些图片无法读取,没有添加:") + QLatin1Char('\n') + skipped.join(QLatin1Char('\n')));
        });
}

void EditorWindow::clearPicture()
{
    if (m_presenter && !m_presenter->isGridEmpty())
        guarded([this] { wordList()->clearPhoto(); });
    updateRecordView();
}

// --- Filters ---------------------------------------------------------------------------------

void EditorWindow::setWordFilter(const QString& text)
{
    if (!m_view)
        return;
    m_view->setWordFilter(text);
    onGridFilterChanged();
}

void EditorWindow::refreshFilter()
{
    if (!m_view)
        return;
    const int photo = std::max(0, m_ui->pictureFilterBox->currentIndex());
    const int audio = std::max(0, m_ui->clipFilterBox->currentIndex());
    const bool practice = m_ui->practiceFilterCheck->isChecked();
    // Each of these filters anew by itself; when none changed the grid filters anew here.
    bool refreshed = false;
    if (m_view->photoFilter() != photo) {
        m_view->setPhotoFilter(photo);
        refreshed = true;
    }
    if (m_view->audioFilter() != audio) {
        m_view->setAudioFilter(audio);
        refreshed = true;
    }
    if (m_view->practiceFilter() != practice) {
        m_view->setPracticeFilter(practice);
        refreshed = true;
    }
    if (!refreshed)
        m_view->refreshFilter();
    onGridFilterChanged();
}

GridFilter EditorWindow::gridFilter() const
{
    GridFilter filter;
    filter.hasWordCriterion = m_view && m_view->hasWordCriterion();
    if (filter.hasWordCriterion) {
        filter.value = m_view->wordCriterionValue();
        filter.displayText = m_view->wordCriterionText();
    }
    return filter;
}

void EditorWindow::applyGridFilter(const GridFilter& filter)
{
    if (m_view && filter.hasWordCriterion)
        m_view->setWordCriterion(filter.value, filter.displayText);
    else if (m_view)
        m_view->clearWordCriterion();
    // The box shows the criterion in force, so that the adult sees why rows are missing and
    // can clear it; the criterion is already set, so the box's change filters nothing again.
    const QSignalBlocker quiet(m_ui->wordFilterEdit);
    m_ui->wordFilterEdit->setText(filter.hasWordCriterion ? filter.displayText : QString());
}

void EditorWindow::clearSortAndFilters()
{
    m_ui->entryGrid->clearSort();
    applyGridFilter(GridFilter());
    m_loadingSettings = true;
    m_ui->pictureFilterBox->setCurrentIndex(0);
    m_ui->clipFilterBox->setCurrentIndex(0);
    m_ui->practiceFilterCheck->setChecked(false);
    m_loadingSettings = false;
    refreshFilter();
}

// --- Word files ------------------------------------------------------------------------------

void EditorWindow::newWordFile()
{
    guarded([this] { openWordFile(newUntitledName()); });
    updateCaption();
}

QString EditorWindow::askOpenFileName(const QString& filter)
{
    return m_services.dialogs ? m_services.dialogs->getOpenFileName(filter, programFolder()) : QString();
}

QString EditorWindow::askFolderName()
{
    return m_services.dialogs ? m_services.dialogs->getExistingFolder(programFolder()) : QString();
}

// --- Grid state ------------------------------------------------------------------------------

void EditorWindow::saveGridSetting(WordList* collection)
{
    if (!collection)
        collection = wordList();
    if (!collection)
        return;
    // What is typed into a box belongs to the list that is being written.
    postPendingEdits();
    // The layout, then the filter lists and the filter, then the voice.
    m_ui->entryGrid->saveLayout(collection->dataDir() + GridLayoutFile);
    saveFilterSetting(collection);
    saveVoiceSetting();
}

void EditorWindow::saveFilterSetting(WordList* collection)
{
    ListSettings settings = collection->settings();
    settings.setPictureFilter(std::max(0, m_ui->pictureFilterBox->currentIndex()));
    settings.setClipFilter(std::max(0, m_ui->clipFilterBox->currentIndex()));
    settings.setPracticeFilter(m_ui->practiceFilterCheck->isChecked());
    GridSettings::saveFilter(collection->dataDir() + GridFilterFile, gridFilter());
}

void EditorWindow::saveVoiceSetting()
{
    // A voice's name; no name while the voice follows the text. Before the voices are listed,
    // the name the list was read with stands.
    ListSettings settings = wordList()->settings();
    if (!m_voicesListed) {
        settings.setVoiceName(m_pendingVoiceName);
        return;
    }
    const int item = m_ui->voiceBox->currentIndex();
    settings.setVoiceName(item >= FirstVoiceItem ? m_ui->voiceBox->currentText() : QString());
}

void EditorWindow::fillVoiceList()
{
    // The choice that lets the voice follow the text, then the voices, with the one in use
    // selected.
    QStringList names;
    m_presenter->getVoiceNames(names);
    {
        const QSignalBlocker quiet(m_ui->voiceBox);
        m_ui->voiceBox->clear();
        m_ui->voiceBox->addItem(tr("自动(随文字选择语音)"));
        m_ui->voiceBox->addItems(names);
        const int voice = m_presenter->currentVoiceIndex();
        // A chosen voice that is not listed leaves no item selected.
        m_ui->voiceBox->setCurrentIndex(
            m_presenter->voiceFollowsText() ? FollowTextItem : (voice >= 0 ? FirstVoiceItem + voice : -1));
    }
    m_voicesListed = true;
    if (!m_pendingVoiceName.isEmpty())
        loadVoiceSetting();
}

void EditorWindow::loadGridSetting(WordList* collection)
{
    if (!collection)
        collection = wordList();
    if (!collection)
        return;
    // The layout when the archive has one, then the filters, then the voice.
    m_ui->entryGrid->loadLayout(collection->dataDir() + GridLayoutFile);
    loadFilterSetting(collection);
    loadVoiceSetting();
}

void EditorWindow::loadFilterSetting(WordList* collection)
{
    if (const std::optional<GridFilter> filter = GridSettings::loadFilter(collection->dataDir() + GridFilterFile))
        applyGridFilter(*filter);
    m_loadingSettings = true;
    const ListSettings settings = collection->settings();
    m_ui->pictureFilterBox->setCurrentIndex(settings.pictureFilter());
    m_ui->clipFilterBox->setCurrentIndex(settings.clipFilter());
    m_ui->practiceFilterCheck->setChecked(settings.practiceFilter());
    m_loadingSettings = false;
    refreshFilter();
}

void EditorWindow::loadVoiceSetting()
{
    const QString name = m_voicesListed && !m_pendingVoiceName.isEmpty() ? std::exchange(m_pendingVoiceName, QString())
                                                                         : wordList()->settings().voiceName();
    if (name.isEmpty())
        return;
    if (!m_voicesListed) {
        m_pendingVoiceName = name; // chosen once the voices are listed
        return;
    }
    // Among the voices only, letter case ignored.
    for (int item = FirstVoiceItem; item < m_ui->voiceBox->count(); ++item) {
        if (m_ui->voiceBox->itemText(item).compare(name, Qt::CaseInsensitive) == 0) {
            m_ui->voiceBox->setCurrentIndex(item); // the presenter follows through the change handler
            return;
        }
    }
}
