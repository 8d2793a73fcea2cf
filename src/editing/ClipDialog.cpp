// SPDX-License-Identifier: GPL-3.0-or-later
#include "ClipDialog.h"

#include "Clock.h"
#include "Error.h"
#include "FileDialogs.h"
#include "MessageBoxes.h"
#include "WindowPlace.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

// Returns the translated filter for the sound-file dialog. The constructor copies it into
// m_openDialogFilter through readOpenFilter, and clipFromFile hands that stored copy to the dialog
// service.
QString ClipDialog::openDialogFilter()
{
    return tr("音频文件(*.mp3;*.wav)|*.mp3;*.wav|All files(*.*)|*.*");
}

// Every widget and the timer is made with the dialog as parent, so Qt frees them with it. The
// presenter stays null until setWordPresenter is called, and every handler checks for that.
ClipDialog::ClipDialog(FileDialogs* dialogs, MessageBoxes* boxes, QWidget* parent)
    : QDialog(parent)
    , m_dialogs(dialogs)
    , m_boxes(boxes)
    , m_playButton(new QToolButton(this))
    , m_startRecordingButton(new QPushButton(tr("开始录音"), this))
    , m_stopRecordingButton(new QPushButton(tr("停止录音"), this))
    , m_fromFileButton(new QPushButton(tr("从文件导入..."), this))
    , m_clearButton(new QPushButton(tr("清空"), this))
    , m_elapsedLabel(new QLabel(this))
    , m_elapsedTimer(new QTimer(this))
{
    setObjectName(QStringLiteral("ClipDialog"));
    setWindowTitle(tr("读词音频"));
    m_playButton->setObjectName(QStringLiteral("playButton"));
    m_startRecordingButton->setObjectName(QStringLiteral("startRecordingButton"));
    m_stopRecordingButton->setObjectName(QStringLiteral("stopRecordingButton"));
    m_fromFileButton->setObjectName(QStringLiteral("fromFileButton"));
    m_clearButton->setObjectName(QStringLiteral("clearButton"));
    m_elapsedLabel->setObjectName(QStringLiteral("elapsedLabel"));
    m_elapsedLabel->setAlignment(Qt::AlignCenter);
    m_elapsedLabel->setStyleSheet(QStringLiteral("color: #c0392b;"));
    // Stays hidden until updateButtons sees a recording under way.
    m_elapsedLabel->hide();
    // A tick every 100 ms matches the tenths digit that showElapsed prints.
    m_elapsedTimer->setInterval(100);
    connect(m_elapsedTimer, &QTimer::timeout, this, &ClipDialog::showElapsed);

    m_playButton->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
    m_playButton->setIconSize(QSize(19, 19));
    m_playButton->setAutoRaise(true);
    // With auto-default off, none of these buttons becomes the dialog's default button, so Enter
    // does not fire one of them.
    for (QPushButton* button : { m_startRecordingButton, m_stopRecordingButton, m_fromFileButton, m_clearButton })
        button->setAutoDefault(false);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_playButton, 0, Qt::AlignLeft);
    layout->addWidget(m_startRecordingButton);
    layout->addWidget(m_stopRecordingButton);
    layout->addWidget(m_elapsedLabel);
    layout->addWidget(m_fromFileButton);
    layout->addWidget(m_clearButton);
    layout->addStretch();

    connect(m_playButton, &QToolButton::clicked, this, &ClipDialog::playClip);
    connect(m_startRecordingButton, &QPushButton::clicked, this, &ClipDialog::startRecording);
    connect(m_stopRecordingButton, &QPushButton::clicked, this, &ClipDialog::stopRecording);
    connect(m_fromFileButton, &QPushButton::clicked, this, &ClipDialog::clipFromFile);
    connect(m_clearButton, &QPushButton::clicked, this, &ClipDialog::clearClip);

    resize(170, 210);
    // The window is centred after resize, so the centring works from the final size.
    centerOnScreen(*this);
    readOpenFilter();
}

void ClipDialog::setWordPresenter(WordPresenter* presenter)
{
    m_presenter = presenter;
}

// Only std::exception is caught; anything else goes on to the caller. Without a message-box
// service the error is dropped, and the entry keeps what it had.
template <typename Command> void ClipDialog::guarded(Command command)
{
    try {
        command();
    } catch (const std::exception& failure) {
        if (m_boxes)
            m_boxes->showError(errorText(failure));
    }
}

// --- Event handlers --------------------------------------------------------------------------

void ClipDialog::readOpenFilter()
{
    m_openDialogFilter = openDialogFilter();
}

void ClipDialog::onShown()
{
    // The buttons are refreshed on every show, since the entry's clip may have changed while the
    // window was hidden.
    updateButtons();
}

void ClipDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The base class handles the event first, then the buttons are brought up to date.
    onShown();
}

void ClipDialog::playClip()
{
    if (m_presenter)
        m_presenter->playClip();
    // The buttons are refreshed even without a presenter, so they always match the recording flag.
    updateButtons();
}

void ClipDialog::startRecording()
{
    // The recording flag is set only when the presenter reports that recording started. The start
    // tick is kept so showElapsed can measure from it.
    if (m_presenter && m_presenter->startRecording()) {
        m_recording = true;
        m_recordStart = m_presenter->tickClock().tickCount();
    }
    updateButtons();
}

void ClipDialog::stopRecording()
{
    if (m_presenter)
        m_presenter->stopRecording();
    // The flag is cleared even without a presenter, so the window can never stay stuck in its
    // recording state.
    m_recording = false;
    updateButtons();
}

void ClipDialog::clipFromFile()
{
    // An empty name means the dialog was cancelled or there is no dialog service, and then nothing
    // is stored.
    const QString fileName = m_dialogs ? m_dialogs->getOpenFileName(m_openDialogFilter, QString()) : QString();
    if (!fileName.isEmpty() && m_presenter)
        guarded([&] { m_presenter->storeClip(fileName); });
    updateButtons();
}

void ClipDialog::clearClip()
{
    // Only an entry the grid shows loses its clip: with every row hidden the table's current
    // record is one the adult cannot see.
    if (m_presenter && !m_presenter->isGridEmpty())
        guarded([&] { m_presenter->wordList().clearAudio(); });
    updateButtons();
}

void ClipDialog::updateButtons()
{
    // With no presenter, hasClip is false, so only starting a recording and importing from a file
    // stay enabled.
    const bool hasClip = m_presenter && m_presenter->hasClip();
    m_playButton->setEnabled(hasClip && !m_recording);
    m_startRecordingButton->setEnabled(!m_recording);
    m_stopRecordingButton->setEnabled(m_recording);
    m_clearButton->setEnabled(hasClip);
    m_fromFileButton->setEnabled(true);
    if (m_recording && m_presenter) {
        // The label is filled at once, so it is not blank for the first 100 ms before the timer
        // fires.
        showElapsed();
        m_elapsedTimer->start();
    } else {
        m_elapsedTimer->stop();
    }
    m_elapsedLabel->setVisible(m_recording);
}

void ClipDialog::showElapsed()
{
    if (!m_presenter)
        return;
    // Unsigned subtraction stays right across the tick counter's wrap.
    const std::uint32_t milliseconds = m_presenter->tickClock().tickCount() - m_recordStart;
    // For example, 63450 ms gives 63450/60000 = 1 minute, 63450/1000 % 60 = 3 shown as "03", and
    // 63450/100 % 10 = 4, so the label reads "● 1:03.4".
    m_elapsedLabel->setText(QStringLiteral("\u25CF %1:%2.%3")
                                .arg(milliseconds / 60000)
                                .arg(milliseconds / 1000 % 60, 2, 10, QLatin1Char('0'))
                                .arg(milliseconds / 100 % 10));
}
