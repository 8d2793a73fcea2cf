// SPDX-License-Identifier: GPL-3.0-or-later
#include "ListWindows.h"

#include "Clock.h"
#include "EditorWindow.h"
#include "Error.h"
#include "LogHandler.h"
#include "PlayWindow.h"
#include "ProgramFolder.h"
#include "SoundDevice.h"
#include "SpeechEngine.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

ListWindows::ListWindows(PlayServices services)
{
    TUMBALO_ASSERT(services.speech && services.sound, QStringLiteral("The open list needs speech and sound"));
    const Clock& clock = services.tickClock ? *services.tickClock : SystemClock::instance();

    // Working folders of earlier runs that were killed go before this run makes its own.
    cleanWorkRoot();
    m_editor = std::make_unique<EditorWindow>(
        EditorServices { services.boxes, services.dialogs, services.board, services.colors, services.progress });
    m_wordList = std::make_unique<WordList>(createWorkDir(), services.board);
    m_presenter = std::make_unique<WordPresenter>(*m_wordList, std::move(services.speech), std::move(services.sound),
        clock, PresenterServices { services.boxes, services.dialogs });
    m_editor->setWordPresenter(m_presenter.get());
    m_playWindow = std::make_unique<PlayWindow>(*m_presenter, *m_editor, clock, services.boxes, services.lock);

    auto log = std::make_unique<LogHandler>(services.boxes);
    log->setFileName(programFolder() + QStringLiteral("Log.log"));
    replaceLogHandler(std::move(log));
}

ListWindows::~ListWindows()
{
    // The voice and the player, then the list and its working folder go before the editor,
    // and the keyboard lock is let go with the play window once both are gone.
    m_presenter.reset();
    m_wordList.reset();
    m_editor.reset();
    m_playWindow.reset();
    cleanWorkRoot();
}
