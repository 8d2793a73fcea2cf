// SPDX-License-Identifier: GPL-3.0-or-later
// A word list dropped on the play window from a file manager.

#include "PlayFixture.h"
#include "uWordView.h"
#include "uWorkFolders.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace {

class PlayDropTest : public PlayFixture
{
protected:
    // Drops File on the middle of the window; gives whether the window took the drag.
    bool Drop(const QString& File)
    {
        QMimeData Data;
        Data.setUrls({ QUrl::fromLocalFile(File) });
        const QPoint Middle = Window->rect().center();
        QDragEnterEvent Enter(Middle, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &Enter);
        QDropEvent Dropped(QPointF(Middle), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Window.get(), &Dropped);
        return Enter.isAccepted();
    }

    // A word archive Name holding Words.
    static void MakeList(const QString& Name, const QStringList& Words)
    {
        TWordData List(CreateWorkDir());
        for (const QString& Word : Words) {
            List.DataSet().Append();
            List.DataSet().FieldByName("Word").SetAsString(Word);
            List.DataSet().Post();
        }
        List.SetModified(true);
        ASSERT_TRUE(List.SaveToFile(Name));
    }
};

TEST_F(PlayDropTest, ADroppedListIsOpenedAfterTheCurrentOneIsSaved)
{
    const QString First = Home.Path() + "First.tlo";
    Window->LoadStartFile(First);
    AddWords({ "cat" });
    const QString Other = Home.Path() + "Other.tlo";
    MakeList(Other, { "owl" });

    // Anything but one word list is not taken.
    const QString Text = Home.Path() + "words.txt";
    QFile File(Text);
    ASSERT_TRUE(File.open(QIODevice::WriteOnly));
    File.write("dog\n");
    File.close();
    EXPECT_FALSE(Drop(Text));
    EXPECT_EQ(Data().FileName(), First);

    // Asked whether to save the changed list, and saved before the other one opens.
    Boxes.Answers.push_back(MessageBoxes::Answer::Yes);
    EXPECT_TRUE(Drop(Other));
    EXPECT_EQ(Data().FileName(), Other);
    EXPECT_EQ(Shown(), "owl");
    ASSERT_TRUE(QFileInfo(First).isFile());
    TWordData Saved(CreateWorkDir());
    Saved.OpenFile(First, TWordData::TListAccess::Read);
    EXPECT_EQ(Saved.DataSet().RecordCount(), 1);

    // A broken list is refused with its message, as the editor's open command refuses it.
    const QString Broken = Home.Path() + "Broken.tlo";
    QFile Bad(Broken);
    ASSERT_TRUE(Bad.open(QIODevice::WriteOnly));
    Bad.write("no archive");
    Bad.close();
    const auto Before = Boxes.Boxes.size();
    EXPECT_TRUE(Drop(Broken));
    EXPECT_EQ(Boxes.Boxes.size(), Before + 1);
    EXPECT_EQ(Data().FileName(), Other);
}

} // namespace
