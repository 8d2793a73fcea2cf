// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from the family's files: dropped on the editor from a file manager, chosen in the
// picture dialog, pasted as a copied file; lists and text files dropped to append.

#include "Clipboard.h"
#include "EditorFixture.h"
#include "PictureFixtures.h"
#include "uWorkFolders.h"

#include <QClipboard>
#include <QDir>
#include <QDropEvent>
#include <QGuiApplication>
#include <QImageWriter>
#include <QMimeData>
#include <QUrl>

using namespace editorfixtures;
using namespace picturefixtures;

namespace {

class PictureDropTest : public EditorFixture
{
protected:
    void SetUp() override
    {
        EditorFixture::SetUp();
        Folder = Home.Path() + "photos/";
        ASSERT_TRUE(QDir().mkpath(Folder));
        // The family's three: a PNG, a phone JPEG taken upright (stored sideways, EXIF 6), and
        // a picture named in Chinese.
        WriteBytes(Folder + "red_ball.png", Encoded(SmallPicture(Qt::red), "PNG"));
        WriteBytes(Folder + "turned.jpg", TurnedJpeg(TwoColours(40, 20, Qt::red, Qt::blue)));
        Grandma = Encoded(SmallPicture(Qt::green), "JPG");
        WriteBytes(Folder + QString::fromUtf8("奶奶.jpg"), Grandma);
    }

    // Drops Files on the editor at Point (the window's coordinates), as a file manager does.
    void Drop(const QStringList& Files, const QPoint& Point)
    {
        QMimeData Data;
        QList<QUrl> Urls;
        for (const QString& File : Files)
            Urls << QUrl::fromLocalFile(File);
        Data.setUrls(Urls);
        QDragEnterEvent Enter(Point, Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.get(), &Enter);
        EXPECT_TRUE(Enter.isAccepted());
        QDropEvent Dropped(QPointF(Point), Qt::CopyAction, &Data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Editor.get(), &Dropped);
        Settle();
    }

    // The grid below its last row.
    QPoint OnGrid()
    {
        QWidget* Viewport = Grid()->viewport();
        return Viewport->mapTo(Editor.get(), QPoint(Viewport->width() / 2, Viewport->height() - 3));
    }

    QPoint OnRow(int Row)
    {
        QWidget* Viewport = Grid()->viewport();
        return Viewport->mapTo(Editor.get(), Grid()->visualRect(View()->index(Row, 1)).center());
    }

    QPoint OnPictureBox()
    {
        auto* Box = Find<TPictureView>("cxImage1");
        return Box->mapTo(Editor.get(), Box->rect().center());
    }

    QByteArray StoredPhoto(int Row) { return ReadBytes(Data().PhotoFileNameOf(View()->RowIDAt(Row))); }

    QString LastBox() { return Boxes.Boxes.isEmpty() ? QString() : Boxes.Boxes.last().Text; }

    QString Folder;
    QByteArray Grandma;
};

TEST_F(PictureDropTest, DroppedPicturesBecomeEntriesWithUprightPicturesInNameOrder)
{
    Add("cat");
    WriteBytes(Folder + "turned.wav", QByteArray("RIFF....WAVEfmt "));
    Drop({ Folder + QString::fromUtf8("奶奶.jpg"), Folder + "turned.jpg", Folder + "red_ball.png" }, OnGrid());

    EXPECT_EQ(ShownWords(), (QStringList { "cat", "red ball", "turned", QString::fromUtf8("奶奶") }));
    EXPECT_EQ(Editor->StatusLine(), QString::fromUtf8("已添加 3 个词条。"));
    ASSERT_EQ(Progress.Runs.size(), 1);
    EXPECT_TRUE(Progress.Runs[0].CanCancel);
    EXPECT_TRUE(Data().Modified());

    // Every picture is a JPEG; the turned photo is stored upright, its top the left half that
    // was red, readable so by a program that ignores EXIF.
    for (int Row = 1; Row <= 3; ++Row)
        EXPECT_TRUE(StoredPhoto(Row).startsWith("\xFF\xD8\xFF")) << Row;
    const QImage Turned = AsStored(StoredPhoto(2));
    ASSERT_EQ(Turned.size(), QSize(20, 40));
    EXPECT_TRUE(Near(Turned.pixel(10, 5), Qt::red));
    EXPECT_TRUE(Near(Turned.pixel(10, 34), Qt::blue));
    // A JPEG that needs no turning is kept byte for byte.
    EXPECT_EQ(StoredPhoto(3), Grandma);
    // The sound of the same name beside a picture is its clip.
    EXPECT_FALSE(Data().HasAudioOf(View()->RowIDAt(1)));
    EXPECT_TRUE(Data().HasAudioOf(View()->RowIDAt(2)));
}

TEST_F(PictureDropTest, APictureOnARowOrThePictureBoxIsThatEntrysPicture)
{
    AddWords({ "cat", "dog", "owl" });
    Settle();
    Drop({ Folder + "turned.jpg" }, OnRow(1));
    EXPECT_EQ(Table().RecordCount(), 3);
    EXPECT_EQ(View()->FocusedRow(), 1);
    EXPECT_FALSE(Data().HasPhotoOf(View()->RowIDAt(0)));
    EXPECT_EQ(AsStored(StoredPhoto(1)).size(), QSize(20, 40));
    EXPECT_TRUE(Find<TPictureView>("cxImage1")->HasPicture());

    View()->SetFocusedRow(2);
    Settle();
    Drop({ Folder + QString::fromUtf8("奶奶.jpg") }, OnPictureBox());
    EXPECT_EQ(StoredPhoto(2), Grandma);
    EXPECT_EQ(Table().RecordCount(), 3);

    // Several pictures onto a row are no picture for one entry: they append.
    Drop({ Folder + "red_ball.png", Folder + QString::fromUtf8("奶奶.jpg") }, OnRow(0));
    EXPECT_EQ(Table().RecordCount(), 5);
}

TEST_F(PictureDropTest, FoldersTextFilesAndListsAppendAsAppendFromDoes)
{
    const QString Text = Home.Path() + "words.txt";
    WriteBytes(Text, "one\r\ntwo\r\n");
    const QString List = Home.Path() + "list.tlo";
    {
        TWordData Other(CreateWorkDir());
        Other.DataSet().Append();
        Other.DataSet().FieldByName("Word").SetAsString("owl");
        Other.DataSet().Post();
        Other.StorePhoto(SmallPicture());
        Other.SetModified(true);
        ASSERT_TRUE(Other.SaveToFile(List));
    }
    Drop({ Text }, OnGrid());
    EXPECT_EQ(ShownWords(), (QStringList { "one", "two" }));
    EXPECT_EQ(Editor->StatusLine(), QString::fromUtf8("已添加 2 个词条。"));
    Drop({ List }, OnGrid());
    EXPECT_EQ(ShownWords(), (QStringList { "one", "two", "owl" }));
    EXPECT_TRUE(Data().HasPhotoOf(View()->RowIDAt(2)));
    // A folder of pictures; a text file dropped on a row appends as well.
    Drop({ Folder }, OnGrid());
    EXPECT_EQ(ShownWords().mid(3), (QStringList { "red ball", "turned", QString::fromUtf8("奶奶") }));
    Drop({ Text }, OnRow(0));
    EXPECT_EQ(Table().RecordCount(), 8);
    for (const auto& Box : Boxes.Boxes)
        EXPECT_EQ(Box.Type, FakeMessageBoxes::Kind::Information) << Box.Text.toStdString();
}

TEST_F(PictureDropTest, ANonPictureIsRefusedAndNothingChanges)
{
    Add("cat", true);
    Data().SetModified(false);
    const QByteArray Photo = StoredPhoto(0);
    const QString Binary = Home.Path() + "program.bin";
    WriteBytes(Binary,
        QByteArray("\x7F"
                   "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
            16)
            + QByteArray(400, '\0'));
    const QString FakeJpeg = Home.Path() + "fake.jpg";
    WriteBytes(FakeJpeg, "this is no picture");
    const QString Song = Folder + "song.mp3";
    WriteBytes(Song, "ID3");
    struct TCase
    {
        QStringList Files;
        bool OnBox; // onto the picture box, else onto the grid
    };
    const QList<TCase> Cases {
        { { Binary }, false },
        { { FakeJpeg }, true },
        { { FakeJpeg }, false },
        { { Folder + "turned.jpg", Binary }, false }, // one bad file spoils the drop
        { { Song }, false }, // a sound without its picture
        { { Home.Path() + "missing.jpg" }, false },
    };
    for (const TCase& Case : Cases) {
        const auto Before = Boxes.Boxes.size();
        Drop(Case.Files, Case.OnBox ? OnPictureBox() : OnGrid());
        ASSERT_EQ(Boxes.Boxes.size(), Before + 1) << Case.Files.join(' ').toStdString();
        EXPECT_EQ(Boxes.Boxes.last().Type, FakeMessageBoxes::Kind::Error);
        EXPECT_TRUE(Boxes.Boxes.last().Text.contains(QFileInfo(Case.Files.last()).fileName()))
            << LastBox().toStdString();
        EXPECT_EQ(ShownWords(), QStringList { "cat" });
        EXPECT_EQ(StoredPhoto(0), Photo);
        EXPECT_FALSE(Data().Modified());
    }

    // An address on the web is not taken at all.
    QMimeData Web;
    Web.setUrls({ QUrl("https://example.org/cat.jpg") });
    QDragEnterEvent Enter(OnGrid(), Qt::CopyAction, &Web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(Editor.get(), &Enter);
    EXPECT_FALSE(Enter.isAccepted());
}

TEST_F(PictureDropTest, PictureFromAFileAndACopiedFilePaste)
{
    Add("cat");
    Settle();
    Dialogs.OpenAnswers.push_back(Folder + "turned.jpg");
    Find<QAbstractButton>("btnPhotoFromFile")->click();
    ASSERT_EQ(Dialogs.Calls.size(), 1);
    EXPECT_TRUE(Dialogs.Calls[0].Filter.contains("*.jpg;")) << Dialogs.Calls[0].Filter.toStdString();
    EXPECT_TRUE(Dialogs.Calls[0].Filter.contains("*.png;"));
    EXPECT_EQ(AsStored(StoredPhoto(0)).size(), QSize(20, 40));

    // A file copied in a file manager pastes that picture.
    Board.Files = QStringList { Folder + QString::fromUtf8("奶奶.jpg") };
    Find<QAbstractButton>("btnPaste")->click();
    EXPECT_EQ(StoredPhoto(0), Grandma);

    // A copied file that is no picture is refused, the picture stays.
    const QString Text = Home.Path() + "words.txt";
    WriteBytes(Text, "one\r\n");
    Board.Files = QStringList { Text };
    Find<QAbstractButton>("btnPaste")->click();
    EXPECT_EQ(Boxes.Boxes.last().Type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(StoredPhoto(0), Grandma);

    // Nothing to paste: said so.
    Board.Files.clear();
    Board.Picture = QImage();
    Find<QAbstractButton>("btnPaste")->click();
    EXPECT_EQ(Boxes.Boxes.last().Type, FakeMessageBoxes::Kind::Information);
    EXPECT_EQ(StoredPhoto(0), Grandma);

    // WebP, read by Qt's image plugins, is stored as JPEG.
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "Qt's WebP plugin is not installed (qt6-image-formats-plugins)";
    WriteBytes(Folder + "cup.webp", Encoded(SmallPicture(Qt::yellow), "WEBP"));
    Dialogs.OpenAnswers.push_back(Folder + "cup.webp");
    Find<QAbstractButton>("btnPhotoFromFile")->click();
    EXPECT_TRUE(StoredPhoto(0).startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(Near(AsStored(StoredPhoto(0)).pixel(4, 3), Qt::yellow));
}

// The system clipboard: a photo's bytes (as an image viewer copies them) come upright; copied
// files are named whichever way the file manager names them.
TEST(SystemClipboardTest, PhotoBytesComeUprightAndCopiedFilesAreNamed)
{
    SystemClipboard Board;
    auto* Photo = new QMimeData;
    Photo->setData("image/jpeg", TurnedJpeg(TwoColours(40, 20, Qt::red, Qt::blue)));
    QGuiApplication::clipboard()->setMimeData(Photo);
    const QImage Pasted = Board.Image();
    ASSERT_EQ(Pasted.size(), QSize(20, 40));
    EXPECT_TRUE(Near(Pasted.pixel(10, 5), Qt::red));
    EXPECT_TRUE(Board.FileNames().isEmpty());

    auto* Files = new QMimeData;
    Files->setUrls({ QUrl::fromLocalFile("/home/a/cat.jpg"), QUrl("https://example.org/dog.jpg"),
        QUrl::fromLocalFile(QString::fromUtf8("/home/a/奶奶.png")) });
    QGuiApplication::clipboard()->setMimeData(Files);
    EXPECT_EQ(Board.FileNames(), (QStringList { "/home/a/cat.jpg", QString::fromUtf8("/home/a/奶奶.png") }));

    auto* Gnome = new QMimeData;
    Gnome->setData("x-special/gnome-copied-files", "copy\nfile:///home/a/cat.jpg\nfile:///home/a/%E5%A5%B6.png");
    QGuiApplication::clipboard()->setMimeData(Gnome);
    EXPECT_EQ(Board.FileNames(), (QStringList { "/home/a/cat.jpg", QString::fromUtf8("/home/a/奶.png") }));
    QGuiApplication::clipboard()->clear();
}

} // namespace
