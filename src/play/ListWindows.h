// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <memory>

class Clipboard;
class Clock;
class ColorDialogs;
class EditorWindow;
class FileDialogs;
class KeyboardLock;
class MessageBoxes;
class PlayWindow;
class ProgressRunner;
class SoundDevice;
class SpeechEngine;
class WordList;
class WordPresenter;

// What the open list and its windows are given: the clock of the play window's key guard and
// of the presenter's speech guard (the system's when missing), the speech engine and the sound
// device (handed on to the presenter, which owns them), the message boxes, file dialogs and
// clipboard of the list and the windows, the editor's colour chooser and progress reporter
// (the Qt ones when missing), and the keyboard lock. The clock and the services behind plain
// pointers must outlive the windows.
struct PlayServices
{
    const Clock* tickClock = nullptr;
    std::unique_ptr<SpeechEngine> speech;
    std::unique_ptr<SoundDevice> sound;
    MessageBoxes* boxes = nullptr;
    FileDialogs* dialogs = nullptr;
    Clipboard* board = nullptr;
    KeyboardLock* lock = nullptr;
    ColorDialogs* colors = nullptr;
    ProgressRunner* progress = nullptr;
};

// The open word list and everything that shows it: the presenter that walks and speaks it, the
// editor window (hidden, a top-level window of its own, shown modally on F2) and the play
// window. There is one list for the whole run: opening another archive reads it into the same
// list, which tells its listeners by its signals.
//
// Made: the working folders of earlier runs that were killed are removed, then the editor, the
// list in a fresh working folder of its own, the presenter, which the editor then shows (so
// the editor hears the list's signals before the play window does, and its grid state is
// written and read before the window's settings), and the play window, which switches the
// keyboard lock on. The program-wide log handler goes in place beside the program.
//
// Freed: the presenter and the list (with its working folder), then the editor, then the play
// window, which lets the keyboard lock go; the temporary folder of the word lists is removed
// last when no other copy of the program runs.
class ListWindows
{
public:
    explicit ListWindows(PlayServices services);
    ~ListWindows();
    ListWindows(const ListWindows&) = delete;
    ListWindows& operator=(const ListWindows&) = delete;

    WordList& wordList() { return *m_wordList; }
    WordPresenter& presenter() { return *m_presenter; }
    EditorWindow& editor() { return *m_editor; }
    PlayWindow& playWindow() { return *m_playWindow; }

private:
    std::unique_ptr<EditorWindow> m_editor;
    std::unique_ptr<WordList> m_wordList;
    std::unique_ptr<WordPresenter> m_presenter;
    std::unique_ptr<PlayWindow> m_playWindow;
};
