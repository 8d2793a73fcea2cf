// SPDX-License-Identifier: GPL-3.0-or-later
#include "uFrmAudio.h"

#include "Clock.h"
#include "Error.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "uMWord.h"
#include "uWindowPlace.h"
#include "uWordData.h"
#include "uWordView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

QString TFrmAudio::OpenDialogFilter()
{
    return tr("音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*");
}

// Each widget is created with the dialog as parent, so Qt owns and deletes it. FormCreate runs
// last, which stores the open-dialog filter before any click can need it.
TFrmAudio::TFrmAudio(FileDialogs* Dialogs, MessageBoxes* Boxes, QWidget* Parent)
    : QDialog(Parent)
    , FDialogs(Dialogs)
    , FBoxes(Boxes)
    , btnPlay(new QToolButton(this))
    , btnStartRecord(new QPushButton(tr("开始录音"), this))
    , btnStopRecord(new QPushButton(tr("停止录音"), this))
    , btnFromFile(new QPushButton(tr("从文件导入..."), this))
    , btnClear(new QPushButton(tr("清空"), this))
    , lblElapsed(new QLabel(this))
    , FElapsedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("FrmAudio"));
    setWindowTitle(tr("读词音频"));
    btnPlay->setObjectName(QStringLiteral("btnPlay"));
    btnStartRecord->setObjectName(QStringLiteral("btnStartRecord"));
    btnStopRecord->setObjectName(QStringLiteral("btnStopRecord"));
    btnFromFile->setObjectName(QStringLiteral("btnFromFile"));
    btnClear->setObjectName(QStringLiteral("btnClear"));
    lblElapsed->setObjectName(QStringLiteral("lblElapsed"));
    lblElapsed->setAlignment(Qt::AlignCenter);
    lblElapsed->setStyleSheet(QStringLiteral("color: #c0392b;"));
    // The label stays hidden until UpdateButtons sees a recording under way and shows it.
    lblElapsed->hide();
    // A 100 ms tick matches the tenths digit that ShowElapsed writes.
    FElapsedTimer->setInterval(100);
    connect(FElapsedTimer, &QTimer::timeout, this, &TFrmAudio::ShowElapsed);

    btnPlay->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    btnPlay->setIconSize(QSize(19, 19));
    btnPlay->setAutoRaise(true);
    // With auto-default off, Enter in the dialog does not press whichever of these buttons has the
    // focus.
    for (QPushButton* Button : { btnStartRecord, btnStopRecord, btnFromFile, btnClear })
        Button->setAutoDefault(false);

    auto* Layout = new QVBoxLayout(this);
    Layout->addWidget(btnPlay, 0, Qt::AlignLeft);
    Layout->addWidget(btnStartRecord);
    Layout->addWidget(btnStopRecord);
    Layout->addWidget(lblElapsed);
    Layout->addWidget(btnFromFile);
    Layout->addWidget(btnClear);
    Layout->addStretch();

    connect(btnPlay, &QToolButton::clicked, this, &TFrmAudio::btnPlayClick);
    connect(btnStartRecord, &QPushButton::clicked, this, &TFrmAudio::btnStartRecordClick);
    connect(btnStopRecord, &QPushButton::clicked, this, &TFrmAudio::btnStopRecordClick);
    connect(btnFromFile, &QPushButton::clicked, this, &TFrmAudio::btnFromFileClick);
    connect(btnClear, &QPushButton::clicked, this, &TFrmAudio::btnClearClick);

    // The dialog is sized before it is centred, so the centring uses its final size.
    resize(170, 210);
    CenterOnScreen(*this);
    FormCreate();
}

void TFrmAudio::SetWordPresenter(TMWord* Presenter)
{
    MWord = Presenter;
}

// A failing command is shown as an error message. With no message boxes set, the failure is
// dropped and the dialog carries on.
template <typename TCommand> void TFrmAudio::Guarded(TCommand Command)
{
    try {
        Command();
    } catch (const std::exception& Failure) {
        if (FBoxes)
            FBoxes->ShowError(ErrorText(Failure));
    }
}

// --- Event handlers --------------------------------------------------------------------------

void TFrmAudio::FormCreate()
{
    FOpenDialogFilter = OpenDialogFilter();
}

void TFrmAudio::FormShow()
{
    UpdateButtons();
}

void TFrmAudio::showEvent(QShowEvent* Event)
{
    // The base class handles the show first. After that, the buttons are refreshed each time the
    // dialog appears, because the focused entry's clip may have changed while it was hidden.
    QDialog::showEvent(Event);
    FormShow();
}

void TFrmAudio::btnPlayClick()
{
    if (MWord)
        MWord->PlayClip();
    UpdateButtons();
}

void TFrmAudio::btnStartRecordClick()
{
    // Recording counts as started only when StartRecording reports success. A failed start leaves
    // the buttons and the elapsed label as they were.
    if (MWord && MWord->StartRecording()) {
        FRecording = true;
        FRecordStart = MWord->TickClock().TickCount();
    }
    UpdateButtons();
}

void TFrmAudio::btnStopRecordClick()
{
    if (MWord)
        MWord->StopRecording();
    // The flag is cleared even without a presenter, so the dialog can never stay stuck in its
    // recording state.
    FRecording = false;
    UpdateButtons();
}

void TFrmAudio::btnFromFileClick()
{
    // A cancelled dialog, or no dialog service at all, gives an empty name, and then nothing is
    // stored.
    const QString FileName = FDialogs ? FDialogs->GetOpenFileName(FOpenDialogFilter, QString()) : QString();
    if (!FileName.isEmpty() && MWord)
        Guarded([&] { MWord->StoreClip(FileName); });
    UpdateButtons();
}

void TFrmAudio::btnClearClick()
{
    // Only an entry the grid shows loses its clip: with every row hidden the table's current
    // record is one the adult cannot see.
    if (MWord && !MWord->IsGridEmpty())
        Guarded([&] { MWord->WordData().ClearAudio(); });
    UpdateButtons();
}

void TFrmAudio::UpdateButtons()
{
    const bool HasClip = MWord && MWord->HasClip();
    // While recording, only Stop, From file and Clear (when a clip exists) stay enabled. Play and
    // Start are off, so a clip cannot be played or a second recording started.
    btnPlay->setEnabled(HasClip && !FRecording);
    btnStartRecord->setEnabled(!FRecording);
    btnStopRecord->setEnabled(FRecording);
    btnClear->setEnabled(HasClip);
    btnFromFile->setEnabled(true);
    if (FRecording && MWord) {
        // The label is filled at once so it shows the right time before the first timer tick.
        // Calling start on a running timer restarts it.
        ShowElapsed();
        FElapsedTimer->start();
    } else {
        FElapsedTimer->stop();
    }
    lblElapsed->setVisible(FRecording);
}

void TFrmAudio::ShowElapsed()
{
    if (!MWord)
        return;
    // Unsigned subtraction stays right across the tick counter's wrap.
    const std::uint32_t Milliseconds = MWord->TickClock().TickCount() - FRecordStart;
    // For example, 83456 ms gives 83456/60000 = 1 minute, 83456/1000 % 60 = 23 seconds and
    // 83456/100 % 10 = 4 tenths, shown as "1:23.4". Minutes are neither padded nor capped.
    lblElapsed->setText(QStringLiteral("\u25CF %1:%2.%3")
                            .arg(Milliseconds / 60000)
                            .arg(Milliseconds / 1000 % 60, 2, 10, QLatin1Char('0'))
                            .arg(Milliseconds / 100 % 10));
}
