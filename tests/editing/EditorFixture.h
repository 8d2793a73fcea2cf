// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// An editor window with its presenter on fakes, shown offscreen: the dialogs, message boxes,
// clipboard, colour chooser and progress reporter answer from scripts, the speech engine and
// the sound device make no sound. Entries go straight into the collection's table.

#include "ClipDialog.h"
#include "EditorControls.h"
#include "EditorGrid.h"
#include "EditorWindow.h"
#include "FakeServices.h"
#include "FileFixtures.h"
#include "TableModel.h"
#include "TestHome.h"
#include "WordList.h"
#include "WordPresenter.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace editorfixtures {

inline QImage smallPicture(Qt::GlobalColor color = Qt::blue)
{
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(color);
    return picture;
}

// Whole files, under the names these tests use.
inline constexpr auto* WriteBytes = &fixtures::writeFile;
inline constexpr auto* ReadBytes = &fixtures::readFile;

} // namespace editorfixtures

class EditorFixture : public ::testing::Test, protected FakeServices
{
protected:
    void SetUp() override
    {
        makeEditor();
        m_editor->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_editor.get()));
    }

    void TearDown() override { freeEditor(); }

    // The program's order: the editor, then the list and the presenter with its view, then the
    // hook-up.
    void makeEditor()
    {
        m_editor = std::make_unique<EditorWindow>(EditorServices { &boxes, &dialogs, &board, &colors, &progress });
        makePresenter();
        m_editor->setWordPresenter(m_presenter.get());
    }

    // An empty list in a working folder of its own, and a presenter on it.
    void makePresenter()
    {
        m_list = std::make_unique<WordList>(createWorkDir(), &board);
        m_presenter = std::make_unique<WordPresenter>(
            *m_list, newSpeech(), newSound(), clock, PresenterServices { &boxes, &dialogs });
    }

    // The presenter and the list go first, as in the program.
    void freeEditor()
    {
        m_presenter.reset();
        m_list.reset();
        m_editor.reset();
    }

    WordList& data() { return m_presenter->wordList(); }
    DataTable& table() { return data().dataSet(); }
    WordView* view() { return m_editor->wordView(); }
    EditorGrid* grid() { return find<EditorGrid>("entryGrid"); }
    ClipDialog* clipDialog() { return find<ClipDialog>("ClipDialog"); }

    template <typename T> T* find(const char* name)
    {
        T* widget = m_editor->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }

    // Appends an entry with a picture and a clip as asked; gives its RowID.
    qint32 add(const QString& text, bool photo = false, bool clip = false, const QString& category = {})
    {
        table().append();
        table().fieldByName(QStringLiteral("Word")).setAsString(text);
        if (!category.isEmpty())
            table().fieldByName(QStringLiteral("Category")).setAsString(category);
        table().post();
        if (photo)
            data().storePhoto(editorfixtures::smallPicture());
        if (clip) {
            const QString sound = m_home.path() + QStringLiteral("clip.wav");
            editorfixtures::WriteBytes(sound, QByteArray("RIFF....WAVEfmt "));
            data().storeAudio(sound);
        }
        return data().currentRowId();
    }

    void addWords(const QStringList& words)
    {
        for (const QString& text : words)
            add(text);
    }

    // Lets queued focus checks and repaints run.
    static void settle() { QCoreApplication::processEvents(); }

    QStringList shownWords() { return view()->shownWords(); }

    QString rowCountLabel() { return find<QLabel>("rowCountLabel")->text(); }
    QString currentIdxLabel() { return find<QLabel>("currentIndexLabel")->text(); }

    TestHome m_home;
    std::unique_ptr<EditorWindow> m_editor;
    std::unique_ptr<WordList> m_list;
    std::unique_ptr<WordPresenter> m_presenter;
};
