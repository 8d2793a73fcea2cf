// SPDX-License-Identifier: GPL-3.0-or-later
// A word list dropped on the play window from a file manager.

#include "PlayFixture.h"
#include "WordView.h"
#include "WorkFolders.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

class PlayDropTest : public PlayFixture
{
protected:
    // Drops file on the middle of the window; gives whether the window took the drag.
    bool drop(const QString& file)
    {
        QMimeData data;
        data.setUrls({ QUrl::fromLocalFile(file) });
        const QPoint middle = m_window->rect().center();
        QDragEnterEvent enter(middle, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window, &enter);
        QDropEvent dropped(QPointF(middle), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_window, &dropped);
        return enter.isAccepted();
    }

    // A word archive name holding words.
    static void makeList(const QString& name, const QStringList& words)
    {
        WordList list(createWorkDir());
        for (const QString& word : words) {
            list.dataSet().append();
            list.dataSet().fieldByName("Word").setAsString(word);
            list.dataSet().post();
        }
        list.setModified(true);
        ASSERT_TRUE(list.saveToFile(name));
    }
};

TEST_F(PlayDropTest, ADroppedListIsOpenedAfterTheCurrentOneIsSaved)
{
    const QString first = m_home.path() + "First.tlo";
    m_window->loadStartFile(first);
    addWords({ "cat" });
    const QString other = m_home.path() + "Other.tlo";
    makeList(other, { "owl" });

    // Anything but one word list is not taken.
    const QString text = m_home.path() + "words.txt";
    QFile file(text);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("dog\n");
    file.close();
    EXPECT_FALSE(drop(text));
    EXPECT_EQ(data().fileName(), first);

    // Asked whether to save the changed list, and saved before the other one opens.
    boxes.answers.push_back(MessageBoxes::Answer::Yes);
    EXPECT_TRUE(drop(other));
    EXPECT_EQ(data().fileName(), other);
    EXPECT_EQ(shown(), "owl");
    ASSERT_TRUE(QFileInfo(first).isFile());
    WordList saved(createWorkDir());
    saved.openFile(first, WordList::ListAccess::Read);
    EXPECT_EQ(saved.dataSet().recordCount(), 1);

    // A broken list is refused with its message, as the editor's open command refuses it.
    const QString broken = m_home.path() + "Broken.tlo";
    QFile bad(broken);
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("no archive");
    bad.close();
    const auto before = boxes.boxes.size();
    EXPECT_TRUE(drop(broken));
    EXPECT_EQ(boxes.boxes.size(), before + 1);
    EXPECT_EQ(data().fileName(), other);
}

} // namespace
