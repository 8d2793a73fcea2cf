// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFrmEditor.h"

#include "Clipboard.h"
#include "ColorDialogs.h"
#include "Error.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "ProgramFolder.h"
#include "ProgressRunner.h"
#include "QtColorDialogs.h"
#include "QtProgressRunner.h"
#include "uEditorControls.h"
#include "uEditorGrid.h"
#include "uEntryBoxes.h"
#include "uFontFallback.h"
#include "uFrmAudio.h"
#include "uINIFileForEXE.h"
#include "uLanguage.h"
#include "uMWord.h"
#include "uPathUtils.h"
#include "uPictureFiles.h"
#include "uWindowPlace.h"
#include "uWordData.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include "ui_uFrmEditor.h"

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
const char* const OpenFilter = QT_TRANSLATE_NOOP("TFrmEditor", "Tumbalo(*.tlo)|*.tlo");
const char* const AppendFilter = QT_TRANSLATE_NOOP("TFrmEditor", "Tumbalo(*.tlo)|*.tlo|All file(*.*)|*.*");
const char* const ExportFilter = QT_TRANSLATE_NOOP("TFrmEditor", "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt");
// The picture dialog's two filters: the pictures this program reads, and every file.
const char* const PictureFilterName = QT_TRANSLATE_NOOP("TFrmEditor", "图片");
const char* const AllFilesFilterName = QT_TRANSLATE_NOOP("TFrmEditor", "所有文件");
// Listener name on the collection's notifiers.
const QString ListenerName = QStringLiteral("GridSetting");
// The language list's items: following the desktop, Chinese, English.
const QStringList LanguageCodes { QString(), QStringLiteral("zh"), QStringLiteral("en") };
// The voice list: first the choice that lets the voice follow the text, then the voices in
// the presenter's order.
constexpr int FollowTextItem = 0;
constexpr int FirstVoiceItem = 1;
// The state files in the list's working folder.
const QString GridLayoutFile = QStringLiteral("Grid.ini");
const QString GridFilterFile = QStringLiteral("Grid.Flt");

// A filter list's index as stored: 0, 1 or 2; anything else is 0 ("全部").
int FilterIndexSetting(const QString& Key)
{
    const int Value = TIniFileForEXE::ReadInteger(Key, 0);
    return Value >= 0 && Value <= 2 ? Value : 0;
}

// A button that stands for an action: its caption, its enabled state and its click.
void BindButton(QPushButton* Button, QAction* Action)
{
    Button->setText(Action->text());
    Button->setEnabled(Action->isEnabled());
    QObject::connect(Button, &QPushButton::clicked, Action, &QAction::trigger);
    QObject::connect(Action, &QAction::changed, Button, [Button, Action] {
        Button->setText(Action->text());
        Button->setEnabled(Action->isEnabled());
    });
}

} // namespace

TFrmEditor::TFrmEditor(TEditorServices Services, QWidget* Parent)
    : QDialog(Parent)
    , FUi(std::make_unique<Ui::TFrmEditor>())
    , FServices(Services)
    , FRecordViewUpdate(new QTimer(this))
    , FActionPoll(new QTimer(this))
{
    if (!FServices.Colors) {
        FOwnColors = std::make_unique<QtColorDialogs>(this);
        FServices.Colors = FOwnColors.get();
    }
    if (!FServices.Progress) {
        FOwnProgress = std::make_unique<QtProgressRunner>(this);
        FServices.Progress = FOwnProgress.get();
    }
    FUi->setupUi(this);
    // Chinese words and punctuation in the grid, the entry boxes and the progress table come
    // from a complete CJK face (the form's own captions keep the face and the sizes they had).
    for (QWidget* Words : { static_cast<QWidget*>(FUi->cxGrid1), static_cast<QWidget*>(FUi->edWord),
             static_cast<QWidget*>(FUi->edCategory),
             FUi->ProgressPage->findChild<QWidget*>(QStringLiteral("ProgressTable")) }) {
        if (!Words)
            continue;
        // A table's captions keep theirs: the CJK face's taller lines would make the editor
        // taller than its form.
        auto* Table = qobject_cast<QTableView*>(Words);
        const QFont Captions = Table ? Table->horizontalHeader()->font() : QFont();
        Words->setFont(WithChineseFallback(Words->font()));
        if (Table)
            Table->horizontalHeader()->setFont(Captions);
    }
    // What the form cannot say: the play glyph comes from the style, the list side starts 250
    // pixels wide, the window opens in the middle of the screen.
    FUi->btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    FUi->Splitter->setSizes({ 250, 302 });
    CenterOnScreen(*this);
    FUi->actSave->setEnabled(false);
    BindButton(FUi->btnSave, FUi->actSave);
    BindButton(FUi->cxButton1, FUi->actOpen);
    BindButton(FUi->btnNew, FUi->actNew);
    BindButton(FUi->cxButton2, FUi->actDeleteDuplicate);
    FUi->cxGrid1->SetNavigator(FUi->Navigator);
    FUi->lblStatusLine->hide();
    // Files dropped anywhere on the window reach the window, which finds out where they landed.
    setAcceptDrops(true);
    FUi->cxGrid1->viewport()->setAcceptDrops(false);
    FEntryBoxes = new TEntryBoxes(FUi->edWord, FUi->edCategory, FUi->edStatus, FUi->edColor, FServices.Colors, this);
    FRecordViewUpdate->setSingleShot(true);
    FRecordViewUpdate->setInterval(0);
    FActionPoll->setInterval(250);
    Connect();
    FormCreate();
}

TFrmEditor::~TFrmEditor()
{
    // A window that goes while shown is hidden first, as closing it would, while all of it is
    // still there: what the adult typed goes into its entry, and a box losing the focus on the
    // way finds the whole window.
    hide();
    // A collection that stays calls the editor no more.
    if (TWordData* Collection = Data()) {
        for (TNotifier* Notifier : { &Collection->BeforeSaveNotifier(), &Collection->AfterOpenNotifier() }) {
            if (TNotifyItem* Listener = Notifier->Find(ListenerName))
                Listener->SetCallback({}, nullptr);
        }
    }
    FormDestroy();
}

// --- The window ------------------------------------------------------------------------------

void TFrmEditor::Connect()
{
    TEditorGrid* Grid = FUi->cxGrid1;
    connect(FRecordViewUpdate, &QTimer::timeout, this, &TFrmEditor::cxGrid1DBTableView1FocusedRecordChanged);
    connect(FActionPoll, &QTimer::timeout, this, &TFrmEditor::actSaveUpdate);
    connect(FActionPoll, &QTimer::timeout, this, &TFrmEditor::UpdateNavigator);
    connect(FActionPoll, &QTimer::timeout, this, &TFrmEditor::ReportDamagedMedia);

    connect(Grid, &TEditorGrid::EditsDue, this, [this] { Guarded([this] { PostPendingEdits(); }); });
    connect(Grid, &TEditorGrid::EntryAboutToGo, FEntryBoxes, &TEntryBoxes::DropTyped);
    connect(Grid, &TEditorGrid::Navigated, this, &TFrmEditor::UpdateRecordView);
    connect(Grid, &TEditorGrid::Failed, this, &TFrmEditor::ShowError);
    connect(Grid, &TEditorGrid::EditingChanged, this, &TFrmEditor::UpdateNavigator);
    connect(Grid, &TEditorGrid::EditsCancelled, this, &TFrmEditor::CancelTyped);
    connect(FEntryBoxes, &TEntryBoxes::EditsChanged, this, &TFrmEditor::actSaveUpdate);
    connect(FEntryBoxes, &TEntryBoxes::EditsChanged, this, &TFrmEditor::UpdateNavigator);
    connect(FEntryBoxes, &TEntryBoxes::Failed, this, &TFrmEditor::ShowError);

    connect(FUi->edWordFilter, &QLineEdit::textChanged, this, &TFrmEditor::edWordFilterPropertiesChange);
    connect(FUi->edPhotoFilter, &QComboBox::currentIndexChanged, this, &TFrmEditor::edPhotoFilterPropertiesChange);
    connect(FUi->edAudioFilter, &QComboBox::currentIndexChanged, this, &TFrmEditor::edPhotoFilterPropertiesChange);
    connect(FUi->cbPracticeFilter, &QCheckBox::toggled, this, &TFrmEditor::edPhotoFilterPropertiesChange);
    connect(FUi->edVoiceList, &QComboBox::currentIndexChanged, this, &TFrmEditor::edVoiceListPropertiesChange);
    // The language is the user's choice, not the list's, and takes effect at the next start.
    FUi->edLanguage->setCurrentIndex(std::max(0, int(LanguageCodes.indexOf(StoredLanguage()))));
    connect(FUi->edLanguage, &QComboBox::activated, this, [](int Index) { StoreLanguage(LanguageCodes.value(Index)); });

    connect(FUi->btnPlay, &QToolButton::clicked, this, &TFrmEditor::btnPlayClick);
    connect(FUi->btnAudio, &QPushButton::clicked, this, &TFrmEditor::btnAudioClick);
    connect(FUi->btnClearPhoto, &QPushButton::clicked, this, &TFrmEditor::btnClearPhotoClick);
    connect(FUi->btnPaste, &QPushButton::clicked, this, &TFrmEditor::btnPasteClick);
    connect(FUi->btnCopyImage, &QPushButton::clicked, this, &TFrmEditor::btnCopyImageClick);
    connect(FUi->btnPhotoFromFile, &QPushButton::clicked, this, &TFrmEditor::btnPhotoFromFileClick);
    connect(FUi->btnSpeak, &QPushButton::clicked, this, &TFrmEditor::btnSpeakClick);
    connect(FUi->btnExport, &QPushButton::clicked, this, &TFrmEditor::btnExportClick);
    connect(FUi->btnAppendFrom, &QPushButton::clicked, this, &TFrmEditor::btnAppendFromClick);
    connect(FUi->btnFromFolder, &QPushButton::clicked, this, &TFrmEditor::btnFromFolderClick);

    connect(FUi->actSave, &QAction::triggered, this, &TFrmEditor::actSaveExecute);
    connect(FUi->actOpen, &QAction::triggered, this, &TFrmEditor::actOpenExecute);
    connect(FUi->actNew, &QAction::triggered, this, &TFrmEditor::actNewExecute);
    connect(FUi->actPasteLines, &QAction::triggered, this, &TFrmEditor::actPasteLinesExecute);
    connect(FUi->actDeleteDuplicate, &QAction::triggered, this, &TFrmEditor::actDeleteDuplicateExecute);
}

template <typename TCommand> void TFrmEditor::Guarded(TCommand Command)
{
    try {
        Command();
    } catch (const std::exception& Failure) {
        ShowError(ErrorText(Failure));
    }
}

void TFrmEditor::ShowError(const QString& Text)
{
    if (FServices.Boxes)
        FServices.Boxes->ShowError(Text);
}

void TFrmEditor::RunListCommand(const QString& Caption, bool CanCancel, const std::function<bool()>& Ready,
    const std::function<int(const TProgress&)>& Work, const std::function<void(int Count, bool Finished)>& Done)
{
    Guarded([&] {
        PostPendingEdits();
        if (Ready && !Ready())
            return;
        int Count = 0;
        bool Stopped = false;
        FServices.Progress->Run(Caption, CanCancel, [&](const TProgress& Progress) {
            if (!Progress) {
                Count = Work(Progress);
                return;
            }
            // The work learns of the adult's cancel through Progress; the command learns of it here.
            Count = Work([&Progress, &Stopped](int Steps, int Total) {
                const bool Go = Progress(Steps, Total);
                Stopped = Stopped || !Go;
                return Go;
            });
        });
        if (Done)
            Done(Count, !Stopped);
    });
    UpdateCaption();
    UpdateRecordView();
}

void TFrmEditor::ShowStatusLine(const QString& Text)
{
    FUi->lblStatusLine->setText(Text);
    // An empty line takes no room from the grid.
    FUi->lblStatusLine->setVisible(!Text.isEmpty());
}

QString TFrmEditor::StatusLine() const
{
    return FUi->lblStatusLine->text();
}

void TFrmEditor::Refuse(const QString& Text)
{
    if (FServices.Boxes)
        FServices.Boxes->ShowInformation(Text, tr("信息"));
}

void TFrmEditor::ReportDamagedMedia()
{
    // Not over another dialog of the editor (a progress dialog, a file dialog), nor twice.
    TWordData* Collection = Data();
    if (!Collection || FReportingDamage || !isVisible()
        || (QApplication::activeModalWidget() && QApplication::activeModalWidget() != this))
        return;
    const QStringList Words = Collection->TakeDamagedMediaWords();
    if (Words.isEmpty() || !FServices.Boxes)
        return;
    constexpr qsizetype Shown = 20;
    QString List = QStringList(Words.mid(0, Shown)).join(QLatin1Char('\n'));
    if (Words.size() > Shown)
        List += QLatin1Char('\n') + tr("……还有 %1 个词条").arg(Words.size() - Shown);
    FReportingDamage = true;
    FServices.Boxes->ShowWarning(tr("下列词条的图片或录音已损坏，无法显示或播放：\n\n%1\n\n"
                                    "保存词表时会原样保留这些文件，不会丢失。可以为这些词条重新选择图片或重新录音。")
                                     .arg(List),
        tr("图片或录音已损坏"));
    FReportingDamage = false;
}

void TFrmEditor::ReportCount(const QString& Done, int Count, bool Finished)
{
    // A stopped run keeps what it did: the adult learns how much that was.
    const QString Text = Done.arg(Count);
    ShowStatusLine(Finished ? Text : tr("操作已取消。") + Text);
}

TWordData* TFrmEditor::Data() const
{
    return MWord ? &MWord->WordData() : nullptr;
}

// --- What the play window calls ----------------------------------------------------------------

void TFrmEditor::SetWordPresenter(TMWord* Presenter)
{
    TUMBALO_ASSERT(Presenter && Presenter->View(), QStringLiteral("The editor needs a presenter with its view"));
    // The presenter, and its word view, which the grid and the boxes show from now on.
    MWord = Presenter;
    FView = Presenter->View();
    FUi->cxGrid1->SetWordView(FView);
    FEntryBoxes->SetWordView(FView);
    FUi->ProgressPage->SetWordView(FView);
    connect(FView, &TWordView::FocusedRowChanged, this, &TFrmEditor::ScheduleRecordView);
    connect(FView, &QAbstractItemModel::dataChanged, this, &TFrmEditor::ScheduleRecordView);
    connect(FView, &QAbstractItemModel::rowsInserted, this, &TFrmEditor::ScheduleRecordView);
    connect(FView, &QAbstractItemModel::rowsRemoved, this, &TFrmEditor::ScheduleRecordView);
    connect(FView, &QAbstractItemModel::modelReset, this, &TFrmEditor::ScheduleRecordView);
    // The presenter's view goes before the rest of it.
    connect(FView, &QObject::destroyed, this, &TFrmEditor::PresenterGone);
    // The audio clip window works with the same presenter.
    FFrmAudio->SetWordPresenter(Presenter);
    // The voices, with the one in use selected (none when the voice follows the text). The
    // speech engine may still be reading them at the program's start: the list is filled
    // once it has them, and a list's voice setting read meanwhile is applied then.
    FVoicesListed = false;
    FPendingVoiceName.clear();
    const QPointer<TFrmEditor> Self(this);
    TMWord* ListedBy = Presenter;
    MWord->WhenVoicesKnown([Self, ListedBy] {
        if (Self && Self->MWord == ListedBy)
            Self->FillVoiceList();
    });
    // The grid's state goes into every saved archive and comes back with every opening.
    TWordData& Collection = MWord->WordData();
    Collection.BeforeSaveNotifier().AddListener(ListenerName, &TFrmEditor::SaveGridSetting, this);
    Collection.AfterOpenNotifier().AddListener(ListenerName, &TFrmEditor::LoadGridSetting, this);
    ScheduleRecordView();
    UpdateCaption();
}

TWordView* TFrmEditor::WordView() const
{
    return FView;
}

void TFrmEditor::PresenterGone()
{
    MWord = nullptr;
    if (FFrmAudio)
        FFrmAudio->SetWordPresenter(nullptr);
}

bool TFrmEditor::OpenWordFile(const QString& FileName)
{
    if (!MWord || TWordData::TrimBlanks(FileName).isEmpty())
        return false;
    PostPendingEdits();
    FUi->cxGrid1->DropUntouchedNewEntry();
    FUi->cxGrid1->EndCellDrag();
    const bool Opened = MWord->OpenWordList(FileName);
    // The adult may have called the opening off at the question about unsaved changes.
    const bool Replaced = Opened && SameFile(Data()->FileName(), FileName);
    const bool NewList = Replaced && !QFileInfo(FileName).isFile();
    if (NewList)
        ClearSortAndFilters();
    if (Opened)
        UpdateCaption();
    if (isVisible()) {
        UpdateRecordView();
        FitListToColumns(); // the list's layout may have widened its columns
    }
    if (Replaced)
        emit WordFileOpened(NewList);
    return Opened;
}

QString TFrmEditor::OpenWordFileOrBackup(const QString& FileName)
{
    QString Name = FileName;
    try {
        if (OpenWordFile(Name) && SameFile(Data()->FileName(), Name))
            return Name;
        return {};
    } catch (const std::exception& Failure) {
        ShowError(ErrorText(Failure));
    }
    Name = OfferBackupCopy(FileName);
    if (Name.isEmpty())
        return {};
    try {
        if (OpenWordFile(Name) && SameFile(Data()->FileName(), Name))
            return Name;
    } catch (const std::exception& Failure) {
        ShowError(ErrorText(Failure));
    }
    return {};
}

QString TFrmEditor::OfferBackupCopy(const QString& FileName)
{
    if (!FServices.Boxes)
        return {};
    const QString Shown = QDir::toNativeSeparators(FileName);
    const QString Backup = TWordData::BackupNameOf(FileName);
    if (SameFile(Backup, FileName) || !TWordData::ListOpens(Backup)) {
        FServices.Boxes->ShowInformation(tr("词表“%1”无法打开。这个文件没有被改动。").arg(Shown), tr("词表无法打开"));
        return {};
    }
    if (FServices.Boxes->Confirm(tr("词表“%1”无法打开。这个文件没有被改动。\n\n"
                                    "它的备份“%2”可以打开。要复制一份备份并打开这个副本吗？备份本身不会被改动。")
                                     .arg(Shown, QDir::toNativeSeparators(Backup)),
            tr("词表无法打开"))
        != MessageBoxes::Answer::Yes)
        return {};
    // A name beside the list that nothing has yet; QFile::copy never replaces a file.
    const QString Base = RemoveExt(FileName);
    for (int N = 1; N < 1000; ++N) {
        const QString Copy
            = Base + (N == 1 ? tr("（备份副本）") : tr("（备份副本 %1）").arg(N)) + QStringLiteral(".tlo");
        if (QFileInfo::exists(Copy))
            continue;
        if (QFile::copy(Backup, Copy))
            return Copy;
        if (!QFileInfo::exists(Copy))
            break;
    }
    ShowError(tr("备份“%1”无法复制到它旁边。").arg(QDir::toNativeSeparators(Backup)));
    return {};
}

int TFrmEditor::GetInterval() const
{
    bool Ok = false;
    const int Value = FUi->edInterval->cleanText().trimmed().toInt(&Ok);
    return Ok ? Value : DefaultInterval;
}

void TFrmEditor::SetInterval(int Milliseconds)
{
    FUi->edInterval->setValue(Milliseconds);
}

QString TFrmEditor::GetFontName() const
{
    return FUi->edFontName->currentText();
}

void TFrmEditor::SetFontName(const QString& FontName)
{
    FUi->edFontName->setCurrentText(FontName);
}

bool TFrmEditor::GetAdultKeysNeedCtrl() const
{
    return FUi->cbAdultKeysNeedCtrl->isChecked();
}

void TFrmEditor::SetAdultKeysNeedCtrl(bool Value)
{
    FUi->cbAdultKeysNeedCtrl->setChecked(Value);
}

void TFrmEditor::UpdateCaption()
{
    // The list's own file name: after a save under a new name, or after an opening that was
    // called off at the question about unsaved changes, this is the file really open.
    const QString Name = Data() ? Data()->FileName() : QString();
    setWindowTitle(Name.isEmpty() ? tr("Editor") : tr("Editor--") + Name);
}

// --- Event handlers --------------------------------------------------------------------------

void TFrmEditor::FormCreate()
{
    FFrmAudio = new TFrmAudio(FServices.Dialogs, FServices.Boxes, this);
}

void TFrmEditor::FormDestroy()
{
    delete FFrmAudio;
    FFrmAudio = nullptr;
}

void TFrmEditor::FormShow()
{
    // What the status line said belongs to the adult's last visit.
    ShowStatusLine(QString());
    // Marks given in play since the editor was last shown decide what needs practice now.
    if (FView && FView->PracticeFilter())
        RefreshFilter();
    FUi->cxGrid1->FollowFocus();
    UpdateRecordView();
    // The keyboard starts on the grid: keys a child presses on the way in must not land in
    // the word filter and hide every entry.
    FUi->cxGrid1->setFocus(Qt::OtherFocusReason);
}

void TFrmEditor::FitListToColumns()
{
    QList<int> Sizes = FUi->Splitter->sizes();
    const int Missing = FUi->cxGrid1->WidthForColumns() - FUi->cxGrid1->width();
    if (Missing <= 0 || Sizes.size() != 2)
        return;
    const QScreen* Screen = screen() ? screen() : QGuiApplication::primaryScreen();
    const int Room = Screen ? Screen->availableGeometry().width() - frameGeometry().width() : Missing;
    const int Grow = std::clamp(Room, 0, Missing);
    // Half to each side, so a window in the middle of the screen stays there.
    const int Left = Screen ? std::max(Screen->availableGeometry().left(), x() - Grow / 2) : x();
    setGeometry(QRect(QPoint(Left + geometry().x() - x(), geometry().y()), QSize(width() + Grow, height())));
    // Whatever the window could not grow by comes from the entry side.
    Sizes[0] += Missing;
    Sizes[1] = std::max(0, Sizes[1] + Grow - Missing);
    FUi->Splitter->setSizes(Sizes);
}

void TFrmEditor::showEvent(QShowEvent* Event)
{
    QDialog::showEvent(Event);
    FitListToColumns();
    FActionPoll->start();
    FormShow();
}

void TFrmEditor::hideEvent(QHideEvent* Event)
{
    FActionPoll->stop();
    Guarded([this] { PostPendingEdits(); });
    FUi->cxGrid1->DropUntouchedNewEntry();
    FUi->cxGrid1->EndCellDrag();
    QDialog::hideEvent(Event);
}

void TFrmEditor::closeEvent(QCloseEvent* Event)
{
    Guarded([this] { PostPendingEdits(); });
    QDialog::closeEvent(Event);
}

void TFrmEditor::cxGrid1DBTableView1FocusedRecordChanged()
{
    FUi->cxGrid1->FollowFocus();
    // While hidden the play window walks the view; the entry side catches up when shown.
    if (isVisible())
        UpdateRecordView();
}

void TFrmEditor::cxGrid1DBTableView1DataControllerFilterChanged()
{
    // The focus may move with the filter as well: one catching up for both.
    ScheduleRecordView();
}

void TFrmEditor::ScheduleRecordView()
{
    FRecordViewUpdate->start();
}

void TFrmEditor::edWordFilterPropertiesChange()
{
    SetWordFilter(FUi->edWordFilter->text());
}

void TFrmEditor::edPhotoFilterPropertiesChange()
{
    if (!FLoadingSettings)
        RefreshFilter();
}

void TFrmEditor::btnPlayClick()
{
    if (MWord)
        MWord->PlayClip();
}

void TFrmEditor::btnAudioClick()
{
    if (!MWord)
        return;
    Guarded([this] { PostPendingEdits(); });
    FFrmAudio->exec();
    MWord->StopClip();
    UpdateRecordView();
}

void TFrmEditor::btnClearPhotoClick()
{
    ClearPicture();
}

void TFrmEditor::btnPasteClick()
{
    PastePicture();
}

void TFrmEditor::btnPhotoFromFileClick()
{
    if (!MWord || MWord->IsGridEmpty())
        return;
    const QString Patterns = TPictureFiles::PicturePatterns().join(QLatin1Char(';'));
    const QString Filter = tr(PictureFilterName) + QLatin1Char('|') + Patterns + QLatin1Char('|')
        + tr(AllFilesFilterName) + QStringLiteral("|*");
    const QString FileName = AskOpenFileName(Filter);
    if (TWordData::TrimBlanks(FileName).isEmpty())
        return;
    DropPicture(-1, FileName);
}

void TFrmEditor::btnCopyImageClick()
{
    if (FUi->cxImage1->HasPicture() && FServices.Board)
        FServices.Board->SetImage(FUi->cxImage1->Picture());
}

void TFrmEditor::edVoiceListPropertiesChange()
{
    if (!MWord)
        return;
    const int Item = FUi->edVoiceList->currentIndex();
    Guarded([this, Item] {
        if (Item == FollowTextItem)
            MWord->FollowTextWithVoice();
        else
            MWord->SelectVoice(Item - FirstVoiceItem); // nothing for no item at all
    });
}

void TFrmEditor::btnSpeakClick()
{
    if (!MWord || MWord->GetWordText().isEmpty())
        return;
    Guarded([this] { MWord->SpeakText(); });
}

void TFrmEditor::btnAppendFromClick()
{
    if (!MWord)
        return;
    const QString FileName = AskOpenFileName(tr(AppendFilter));
    if (TWordData::TrimBlanks(FileName).isEmpty())
        return;
    RunListCommand(
        tr("Appending entries..."), true,
        [&] {
            // A typed name that names no file appends nothing: say so rather than nothing at all.
            if (QFileInfo(FileName).isFile())
                return true;
            Refuse(tr("找不到文件 \"%1\",没有添加任何词条。").arg(FileName));
            return false;
        },
        [&](const TProgress& Progress) { return MWord->AppendFrom(FileName, Progress); },
        [this](int Count, bool Finished) { ReportCount(tr("已添加 %1 个词条。"), Count, Finished); });
}

void TFrmEditor::btnFromFolderClick()
{
    if (!MWord)
        return;
    const QString Folder = AskFolderName();
    if (TWordData::TrimBlanks(Folder).isEmpty())
        return;
    RunListCommand(
        tr("Appending entries..."), true, {},
        [&](const TProgress& Progress) { return Data()->AppendFromPath(Folder, Progress); },
        [&](int Count, bool Finished) {
            if (Count == 0 && Finished)
                Refuse(WhyNothingFromFolder(Folder));
            else
                ReportCount(tr("已添加 %1 个词条。"), Count, Finished);
        });
}

QString TFrmEditor::WhyNothingFromFolder(const QString& Folder) const
{
    // Only an unpacked list has its list file; a folder of pictures or sounds is no list.
    if (SameFile(Folder, Data()->DataDir()))
        return tr("\"%1\" 是当前词表自己的文件夹,没有添加任何词条。").arg(Folder);
    if (!QFileInfo(QDir(Folder).filePath(QFileInfo(Data()->ListFileName()).fileName())).isFile())
        return tr("\"%1\" 不是词表文件夹(其中没有词表文件 %2),没有添加任何词条。")
            .arg(Folder, QFileInfo(Data()->ListFileName()).fileName());
    return tr("\"%1\" 中的词表没有词条,没有添加任何词条。").arg(Folder);
}

void TFrmEditor::btnExportClick()
{
    if (!MWord)
        return;
    const QString FileName = Data()->AskSaveFileName(tr(ExportFilter));
    if (TWordData::TrimBlanks(FileName).isEmpty())
        return;
    RunListCommand(
        tr("Exporting..."), true,
        [&] {
            // Told before any work starts: an export onto the list's own file would replace it.
            Data()->CheckExportTarget(FileName);
            return true;
        },
        [&](const TProgress& Progress) { return MWord->ExportToFile(FileName, Progress); },
        [&](int Count, bool) {
            // A run stopped on the way writes nothing at all.
            if (Count >= 0)
                ShowStatusLine(tr("已导出 %1 个词条到 \"%2\"。").arg(Count).arg(FileName));
            else
                ShowStatusLine(tr("导出已取消,没有写入 \"%1\"。").arg(FileName));
        });
}

void TFrmEditor::actSaveExecute()
{
    TWordData* Collection = Data();
    if (!Collection)
        return;
    RunListCommand(
        tr("Saving..."), false,
        // An untitled list asks for its name before the progress dialog comes up.
        [Collection] { return Collection->Modified() && Collection->EnsureFileName(); },
        [Collection](const TProgress& Progress) {
            // A list of many photos takes a while: the dialog shows how far the writing is.
            Collection->SaveIfModified(false, Progress);
            return 0;
        },
        {});
}

void TFrmEditor::actSaveUpdate()
{
    // A word typed into a box and not yet posted is a change to save as well.
    FUi->actSave->setEnabled(Data() && (Data()->Modified() || FEntryBoxes->HasTyped()));
}

void TFrmEditor::actOpenExecute()
{
    if (!MWord)
        return;
    const QString FileName = AskOpenFileName(tr(OpenFilter));
    // Opening that stopped at the question about unsaved changes opened nothing.
    if (!OpenWordFileOrBackup(FileName).isEmpty())
        SetFileOpened(true);
    UpdateCaption();
    UpdateRecordView();
}

void TFrmEditor::actNewExecute()
{
    NewWordFile();
}

void TFrmEditor::actPasteLinesExecute()
{
    if (!MWord)
        return;
    RunListCommand(
        tr("Pasting lines..."), true, {}, [this](const TProgress& Progress) { return Data()->PasteLines(Progress); },
        [this](int Count, bool Finished) {
            if (Count == 0 && Finished)
                Refuse(tr("剪贴板中没有文字,没有添加任何词条。"));
            else
                ReportCount(tr("已粘贴 %1 个词条。"), Count, Finished);
        });
}

void TFrmEditor::actDeleteDuplicateExecute()
{
    if (!MWord)
        return;
    RunListCommand(
        tr("Deleting duplicates..."), true, {},
        [this](const TProgress& Progress) { return Data()->DeleteDuplicates(Progress); },
        [this](int Count, bool Finished) {
            if (Count == 0 && Finished)
                ShowStatusLine(tr("没有重复的词条。"));
            else
                ReportCount(tr("已清除 %1 个重复的词条。"), Count, Finished);
        });
}

// --- The entry side --------------------------------------------------------------------------

void TFrmEditor::UpdateRecordView()
{
    // The boxes edit the current entry, so they work only while the grid shows one.
    FEntryBoxes->SetEnabled(MWord && !MWord->IsGridEmpty());
    // Every command stays available; one without an object does nothing. Saving only while
    // there is something to save.
    for (QAction* Action : { FUi->actSave, FUi->actOpen, FUi->actNew, FUi->actPasteLines, FUi->actDeleteDuplicate })
        Action->setEnabled(true);
    for (QAbstractButton* Button : std::initializer_list<QAbstractButton*> { FUi->btnPlay, FUi->btnAudio,
             FUi->btnClearPhoto, FUi->btnPaste, FUi->btnPhotoFromFile, FUi->btnCopyImage, FUi->btnSpeak, FUi->btnExport,
             FUi->btnAppendFrom, FUi->btnFromFolder, FUi->btnSave, FUi->cxButton1, FUi->btnNew, FUi->cxButton2 })
        Button->setEnabled(true);
    actSaveUpdate();
    FEntryBoxes->Show();
    UpdateNavigator();
    // The row labels and the picture follow the focused row.
    UpdateRowLabels();
    ShowPicture();
}

void TFrmEditor::UpdateRowLabels()
{
    FUi->lblRowCount->setText(QString::number(FView ? FView->rowCount() : 0));
    FUi->lblCurrentIdx->setText(QString::number(FView ? FView->FocusedRow() + 1 : 0));
}

void TFrmEditor::ShowPicture()
{
    FUi->cxImage1->Clear();
    if (MWord)
        FUi->cxImage1->SetPicture(MWord->DisplayPicture());
}

void TFrmEditor::PostPendingEdits()
{
    FUi->cxGrid1->CommitEdit();
    FEntryBoxes->PostTyped();
}

void TFrmEditor::UpdateNavigator()
{
    FUi->Navigator->SetEditing(FUi->cxGrid1->Editing() || FEntryBoxes->HasTyped());
}

void TFrmEditor::CancelTyped()
{
    FEntryBoxes->DropTyped();
    FEntryBoxes->Show();
    UpdateNavigator();
}

void TFrmEditor::PastePicture()
{
    // Only an entry the grid shows gets a picture: with every row hidden the table's current
    // record is one the adult cannot see.
    if (MWord && !MWord->IsGridEmpty()) {
        Guarded([this] {
            PostPendingEdits();
            if (Data()->PastePhoto().isNull())
                Refuse(tr("剪贴板中没有图片,也没有图片文件。"));
        });
    }
    UpdateRecordView();
}

// --- Drops -----------------------------------------------------------------------------------

QStringList TFrmEditor::DroppedFiles(const QMimeData* Data)
{
    if (!Data || !Data->hasUrls())
        return {};
    QStringList Files;
    for (const QUrl& Url : Data->urls()) {
        // An address on the web is no file of the family's: the whole drop is refused.
        if (!Url.isLocalFile())
            return {};
        Files.append(Url.toLocalFile());
    }
    return Files;
}

void TFrmEditor::dragEnterEvent(QDragEnterEvent* Event)
{
    if (MWord && !DroppedFiles(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TFrmEditor::dragMoveEvent(QDragMoveEvent* Event)
{
    if (MWord && !DroppedFiles(Event->mimeData()).isEmpty())
        Event->acceptProposedAction();
    else
        Event->ignore();
}

void TFrmEditor::dropEvent(QDropEvent* Event)
{
    const QStringList Files = DroppedFiles(Event->mimeData());
    if (!MWord || Files.isEmpty()) {
        Event->ignore();
        return;
    }
    Event->acceptProposedAction();
    int Row = -1;
    const QString& First = Files.first();
    if (Files.size() == 1 && PictureDropAt(Event->position().toPoint(), Row)
        && (TPictureFiles::IsPictureName(First) || TPictureFiles::LooksLikePicture(First)))
        DropPicture(Row, First);
    else
        DropOnList(Files);
}

bool TFrmEditor::PictureDropAt(const QPoint& Point, int& Row) const
{
    const QWidget* Target = childAt(Point);
    if (!Target || MWord->IsGridEmpty())
        return false;
    if (Target == FUi->cxImage1 || FUi->cxImage1->isAncestorOf(Target)) {
        Row = -1;
        return true;
    }
    QWidget* Viewport = FUi->cxGrid1->viewport();
    if (Target != Viewport && !Viewport->isAncestorOf(Target))
        return false;
    const QModelIndex Index = FUi->cxGrid1->indexAt(Viewport->mapFrom(this, Point));
    if (!Index.isValid())
        return false;
    Row = Index.row();
    return true;
}

void TFrmEditor::DropPicture(int Row, const QString& FileName)
{
    Guarded([&] {
        PostPendingEdits();
        if (Row >= 0 && FView)
            FView->SetFocusedRow(Row);
        Data()->StorePhotoFile(FileName);
    });
    UpdateRecordView();
}

void TFrmEditor::DropOnList(const QStringList& Files)
{
    TListSources Sources;
    QStringList Skipped;
    RunListCommand(
        tr("Appending entries..."), true,
        [&] {
            // Sorted out before anything changes: a file that is none of these refuses the drop.
            Sources = TPictureFiles::Sort(Files);
            return true;
        },
        [&](const TProgress& Progress) { return Data()->AppendSources(Sources, Progress, &Skipped); },
        [&](int Count, bool Finished) {
            ReportCount(tr("已添加 %1 个词条。"), Count, Finished);
            if (!Skipped.isEmpty())
                ShowError(tr("这些图片无法读取,没有添加:") + QLatin1Char('\n') + Skipped.join(QLatin1Char('\n')));
        });
}

void TFrmEditor::ClearPicture()
{
    if (MWord && !MWord->IsGridEmpty())
        Guarded([this] { Data()->ClearPhoto(); });
    UpdateRecordView();
}

// --- Filters ---------------------------------------------------------------------------------

void TFrmEditor::SetWordFilter(const QString& Text)
{
    if (!FView)
        return;
    FView->SetWordFilter(Text);
    cxGrid1DBTableView1DataControllerFilterChanged();
}

void TFrmEditor::RefreshFilter()
{
    if (!FView)
        return;
    const int Photo = std::max(0, FUi->edPhotoFilter->currentIndex());
    const int Audio = std::max(0, FUi->edAudioFilter->currentIndex());
    const bool Practice = FUi->cbPracticeFilter->isChecked();
    // Each of these filters anew by itself; when none changed the grid filters anew here.
    bool Refreshed = false;
    if (FView->PhotoFilter() != Photo) {
        FView->SetPhotoFilter(Photo);
        Refreshed = true;
    }
    if (FView->AudioFilter() != Audio) {
        FView->SetAudioFilter(Audio);
        Refreshed = true;
    }
    if (FView->PracticeFilter() != Practice) {
        FView->SetPracticeFilter(Practice);
        Refreshed = true;
    }
    if (!Refreshed)
        FView->RefreshFilter();
    cxGrid1DBTableView1DataControllerFilterChanged();
}

TGridFilter TFrmEditor::GridFilter() const
{
    TGridFilter Filter;
    Filter.HasWordCriterion = FView && FView->HasWordCriterion();
    if (Filter.HasWordCriterion) {
        Filter.Value = FView->WordCriterionValue();
        Filter.DisplayText = FView->WordCriterionText();
    }
    return Filter;
}

void TFrmEditor::ApplyGridFilter(const TGridFilter& Filter)
{
    if (FView && Filter.HasWordCriterion)
        FView->SetWordCriterion(Filter.Value, Filter.DisplayText);
    else if (FView)
        FView->ClearWordCriterion();
    // The box shows the criterion in force, so that the adult sees why rows are missing and
    // can clear it; the criterion is already set, so the box's change filters nothing again.
    const QSignalBlocker Quiet(FUi->edWordFilter);
    FUi->edWordFilter->setText(Filter.HasWordCriterion ? Filter.DisplayText : QString());
}

void TFrmEditor::ClearSortAndFilters()
{
    FUi->cxGrid1->ClearSort();
    ApplyGridFilter(TGridFilter());
    FLoadingSettings = true;
    FUi->edPhotoFilter->setCurrentIndex(0);
    FUi->edAudioFilter->setCurrentIndex(0);
    FUi->cbPracticeFilter->setChecked(false);
    FLoadingSettings = false;
    RefreshFilter();
}

// --- Word files ------------------------------------------------------------------------------

void TFrmEditor::NewWordFile()
{
    Guarded([this] { OpenWordFile(NewUntitledName()); });
    UpdateCaption();
}

QString TFrmEditor::AskOpenFileName(const QString& Filter)
{
    return FServices.Dialogs ? FServices.Dialogs->GetOpenFileName(Filter, ProgramFolder()) : QString();
}

QString TFrmEditor::AskFolderName()
{
    return FServices.Dialogs ? FServices.Dialogs->GetExistingFolder(ProgramFolder()) : QString();
}

// --- Grid state ------------------------------------------------------------------------------

void TFrmEditor::SaveGridSetting(TWordData* Collection)
{
    if (!Collection)
        Collection = Data();
    if (!Collection)
        return;
    // What is typed into a box belongs to the list that is being written.
    PostPendingEdits();
    // The layout, then the filter lists and the filter, then the voice.
    FUi->cxGrid1->SaveLayout(Collection->DataDir() + GridLayoutFile);
    SaveFilterSetting(Collection);
    SaveVoiceSetting();
}

void TFrmEditor::SaveFilterSetting(TWordData* Collection)
{
    TIniFileForEXE::WriteString(
        QStringLiteral("PhotoFilter"), QString::number(std::max(0, FUi->edPhotoFilter->currentIndex())));
    TIniFileForEXE::WriteString(
        QStringLiteral("AutoFilter"), QString::number(std::max(0, FUi->edAudioFilter->currentIndex())));
    TIniFileForEXE::WriteString(QStringLiteral("PracticeFilter"),
        FUi->cbPracticeFilter->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    TGridSettings::SaveFilter(Collection->DataDir() + GridFilterFile, GridFilter());
}

void TFrmEditor::SaveVoiceSetting()
{
    // A voice's name; no name while the voice follows the text. Before the voices are listed,
    // the name the list was read with stands.
    if (!FVoicesListed) {
        TIniFileForEXE::WriteString(QStringLiteral("VoiceName"), FPendingVoiceName);
        return;
    }
    const int Item = FUi->edVoiceList->currentIndex();
    TIniFileForEXE::WriteString(
        QStringLiteral("VoiceName"), Item >= FirstVoiceItem ? FUi->edVoiceList->currentText() : QString());
}

void TFrmEditor::FillVoiceList()
{
    // The choice that lets the voice follow the text, then the voices, with the one in use
    // selected.
    QStringList Names;
    MWord->GetVoiceNames(Names);
    {
        const QSignalBlocker Quiet(FUi->edVoiceList);
        FUi->edVoiceList->clear();
        FUi->edVoiceList->addItem(tr("自动(随文字选择语音)"));
        FUi->edVoiceList->addItems(Names);
        const int Voice = MWord->CurrentVoiceIndex();
        // A chosen voice that is not listed leaves no item selected.
        FUi->edVoiceList->setCurrentIndex(
            MWord->VoiceFollowsText() ? FollowTextItem : (Voice >= 0 ? FirstVoiceItem + Voice : -1));
    }
    FVoicesListed = true;
    if (!FPendingVoiceName.isEmpty())
        LoadVoiceSetting();
}

void TFrmEditor::LoadGridSetting(TWordData* Collection)
{
    if (!Collection)
        Collection = Data();
    if (!Collection)
        return;
    // The layout when the archive has one, then the filters, then the voice.
    FUi->cxGrid1->LoadLayout(Collection->DataDir() + GridLayoutFile);
    LoadFilterSetting(Collection);
    LoadVoiceSetting();
}

void TFrmEditor::LoadFilterSetting(TWordData* Collection)
{
    if (const std::optional<TGridFilter> Filter = TGridSettings::LoadFilter(Collection->DataDir() + GridFilterFile))
        ApplyGridFilter(*Filter);
    FLoadingSettings = true;
    FUi->edPhotoFilter->setCurrentIndex(FilterIndexSetting(QStringLiteral("PhotoFilter")));
    FUi->edAudioFilter->setCurrentIndex(FilterIndexSetting(QStringLiteral("AutoFilter")));
    FUi->cbPracticeFilter->setChecked(TIniFileForEXE::ReadInteger(QStringLiteral("PracticeFilter"), 0) == 1);
    FLoadingSettings = false;
    RefreshFilter();
}

void TFrmEditor::LoadVoiceSetting()
{
    const QString Name = FVoicesListed && !FPendingVoiceName.isEmpty()
        ? std::exchange(FPendingVoiceName, QString())
        : TIniFileForEXE::ReadString(QStringLiteral("VoiceName"));
    if (Name.isEmpty())
        return;
    if (!FVoicesListed) {
        FPendingVoiceName = Name; // chosen once the voices are listed
        return;
    }
    // Among the voices only, letter case ignored.
    for (int Item = FirstVoiceItem; Item < FUi->edVoiceList->count(); ++Item) {
        if (FUi->edVoiceList->itemText(Item).compare(Name, Qt::CaseInsensitive) == 0) {
            FUi->edVoiceList->setCurrentIndex(Item); // the presenter follows through the change handler
            return;
        }
    }
}
