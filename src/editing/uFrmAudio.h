// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include <cstdint>

class FileDialogs;
class MessageBoxes;
class QLabel;
class QPushButton;
class QTimer;
class QToolButton;
class TMWord;

// The audio clip window: gives the editor's current entry its own spoken clip, recorded from
// the microphone or taken from a sound file, plays it back, or removes it so that the entry
// is spoken by text-to-speech again. All sound work is the presenter's; the window only keeps
// whether a recording it started is under way (Recording), which outlives closing and
// showing the window again. While it records, a line under the buttons counts the time.
//
// Ownership: the editor makes it with itself and frees it with itself; the presenter is not
// owned. The dialog and message-box services must outlive the window. Errors of a command
// (a sound file that cannot be read) are shown as an error box; the entry keeps what it had.
class TFrmAudio final : public QDialog
{
    Q_OBJECT

public:
    // The file dialog's filter, set when the window is made.
    static QString OpenDialogFilter();

    TFrmAudio(FileDialogs* Dialogs, MessageBoxes* Boxes, QWidget* Parent = nullptr);

    // Once, before the window is first shown; nullptr when the presenter goes.
    void SetWordPresenter(TMWord* Presenter);
    TMWord* WordPresenter() const { return MWord; }

    bool Recording() const { return FRecording; }
    QString OpenDialog1Filter() const { return FOpenDialogFilter; }

protected:
    void showEvent(QShowEvent* Event) override;

private slots:
    // --- Event handlers, named as the form names them ---------------------------------------------

    void FormCreate();
    void FormShow();
    void btnPlayClick();
    void btnStartRecordClick();
    void btnStopRecordClick();
    void btnFromFileClick();
    void btnClearClick();

private:
    // Play only with a clip and while not recording; start and stop by the recording state;
    // clear only with a clip; importing from a file always.
    void UpdateButtons();
    // Runs a command; its error is shown instead of leaving the window.
    template <typename TCommand> void Guarded(TCommand Command);
    // Shows the time since the recording started, as "● 0:03.4".
    void ShowElapsed();

    TMWord* MWord = nullptr;
    bool FRecording = false;
    std::uint32_t FRecordStart = 0; // the presenter's tick count when recording started
    QString FOpenDialogFilter;
    FileDialogs* FDialogs;
    MessageBoxes* FBoxes;

    QToolButton* btnPlay; // Qt children
    QPushButton* btnStartRecord;
    QPushButton* btnStopRecord;
    QPushButton* btnFromFile;
    QPushButton* btnClear;
    QLabel* lblElapsed;
    QTimer* FElapsedTimer;
};
