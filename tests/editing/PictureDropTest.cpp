// SPDX-License-Identifier: GPL-3.0-or-later
// Pictures from the family's files: dropped on the editor from a file manager, chosen in the
// picture dialog, pasted as a copied file; lists and text files dropped to append.

#include "Clipboard.h"
#include "EditorFixture.h"
#include "PictureFixtures.h"
#include "WorkFolders.h"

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
        m_folder = m_home.path() + "photos/";
        ASSERT_TRUE(QDir().mkpath(m_folder));
        // The family's three: a PNG, a phone JPEG taken upright (stored sideways, EXIF 6), and
        // a picture named in Chinese.
        WriteBytes(m_folder + "red_ball.png", encoded(smallPicture(Qt::red), "PNG"));
        WriteBytes(m_folder + "turned.jpg", turnedJpeg(twoColours(40, 20, Qt::red, Qt::blue)));
        m_grandma = encoded(smallPicture(Qt::green), "JPG");
        WriteBytes(m_folder + QString::fromUtf8("奶奶.jpg"), m_grandma);
    }

    // Drops files on the editor at point (the window's coordinates), as a file manager does.
    void drop(const QStringList& files, const QPoint& point)
    {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data.setUrls(urls);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_editor.get(), &enter);
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(point), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(m_editor.get(), &dropped);
        settle();
    }

    // The grid below its last row.
    QPoint onGrid()
    {
        QWidget* viewport = grid()->viewport();
        return viewport->mapTo(m_editor.get(), QPoint(viewport->width() / 2, viewport->height() - 3));
    }

    QPoint onRow(int row)
    {
        QWidget* viewport = grid()->viewport();
        return viewport->mapTo(m_editor.get(), grid()->visualRect(view()->index(row, 1)).center());
    }

    QPoint onPictureBox()
    {
        auto* box = find<PictureView>("picture");
        return box->mapTo(m_editor.get(), box->rect().center());
    }

    QByteArray storedPhoto(int row) { return ReadBytes(data().photoFileNameOf(view()->rowIdAt(row))); }

    QString lastBox() { return boxes.boxes.isEmpty() ? QString() : boxes.boxes.last().text; }

    QString m_folder;
    QByteArray m_grandma;
};

TEST_F(PictureDropTest, DroppedPicturesBecomeEntriesWithUprightPicturesInNameOrder)
{
    add("cat");
    WriteBytes(m_folder + "turned.wav", QByteArray("RIFF....WAVEfmt "));
    drop({ m_folder + QString::fromUtf8("奶奶.jpg"), m_folder + "turned.jpg", m_folder + "red_ball.png" }, onGrid());

    EXPECT_EQ(shownWords(), (QStringList { "cat", "red ball", "turned", QString::fromUtf8("奶奶") }));
    EXPECT_EQ(m_editor->statusLine(), QString::fromUtf8("已添加 3 个词条。"));
    ASSERT_EQ(progress.runs.size(), 1);
    EXPECT_TRUE(progress.runs[0].canCancel);
    EXPECT_TRUE(data().modified());

    // Every picture is a JPEG; the turned photo is stored upright, its top the left half that
    // was red, readable so by a program that ignores EXIF.
    for (int row = 1; row <= 3; ++row)
        EXPECT_TRUE(storedPhoto(row).startsWith("\xFF\xD8\xFF")) << row;
    const QImage turned = asStored(storedPhoto(2));
    ASSERT_EQ(turned.size(), QSize(20, 40));
    EXPECT_TRUE(near(turned.pixel(10, 5), Qt::red));
    EXPECT_TRUE(near(turned.pixel(10, 34), Qt::blue));
    // A JPEG that needs no turning is kept byte for byte.
    EXPECT_EQ(storedPhoto(3), m_grandma);
    // The sound of the same name beside a picture is its clip.
    EXPECT_FALSE(data().hasAudioOf(view()->rowIdAt(1)));
    EXPECT_TRUE(data().hasAudioOf(view()->rowIdAt(2)));
}

TEST_F(PictureDropTest, APictureOnARowOrThePictureBoxIsThatEntrysPicture)
{
    addWords({ "cat", "dog", "owl" });
    settle();
    drop({ m_folder + "turned.jpg" }, onRow(1));
    EXPECT_EQ(table().recordCount(), 3);
    EXPECT_EQ(view()->focusedRow(), 1);
    EXPECT_FALSE(data().hasPhotoOf(view()->rowIdAt(0)));
    EXPECT_EQ(asStored(storedPhoto(1)).size(), QSize(20, 40));
    EXPECT_TRUE(find<PictureView>("picture")->hasPicture());

    view()->setFocusedRow(2);
    settle();
    drop({ m_folder + QString::fromUtf8("奶奶.jpg") }, onPictureBox());
    EXPECT_EQ(storedPhoto(2), m_grandma);
    EXPECT_EQ(table().recordCount(), 3);

    // Several pictures onto a row are no picture for one entry: they append.
    drop({ m_folder + "red_ball.png", m_folder + QString::fromUtf8("奶奶.jpg") }, onRow(0));
    EXPECT_EQ(table().recordCount(), 5);
}

TEST_F(PictureDropTest, FoldersTextFilesAndListsAppendAsAppendFromDoes)
{
    const QString text = m_home.path() + "words.txt";
    WriteBytes(text, "one\r\ntwo\r\n");
    const QString list = m_home.path() + "list.tlo";
    {
        WordList other(createWorkDir());
        other.dataSet().append();
        other.dataSet().fieldByName("Word").setAsString("owl");
        other.dataSet().post();
        other.storePhoto(smallPicture());
        other.setModified(true);
        ASSERT_TRUE(other.saveToFile(list));
    }
    drop({ text }, onGrid());
    EXPECT_EQ(shownWords(), (QStringList { "one", "two" }));
    EXPECT_EQ(m_editor->statusLine(), QString::fromUtf8("已添加 2 个词条。"));
    drop({ list }, onGrid());
    EXPECT_EQ(shownWords(), (QStringList { "one", "two", "owl" }));
    EXPECT_TRUE(data().hasPhotoOf(view()->rowIdAt(2)));
    // A folder of pictures; a text file dropped on a row appends as well.
    drop({ m_folder }, onGrid());
    EXPECT_EQ(shownWords().mid(3), (QStringList { "red ball", "turned", QString::fromUtf8("奶奶") }));
    drop({ text }, onRow(0));
    EXPECT_EQ(table().recordCount(), 8);
    for (const auto& box : boxes.boxes)
        EXPECT_EQ(box.type, FakeMessageBoxes::Kind::Information) << box.text.toStdString();
}

TEST_F(PictureDropTest, ANonPictureIsRefusedAndNothingChanges)
{
    add("cat", true);
    data().setModified(false);
    const QByteArray photo = storedPhoto(0);
    const QString binary = m_home.path() + "program.bin";
    WriteBytes(binary,
        QByteArray("\x7F"
                   "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0",
            16)
            + QByteArray(400, '\0'));
    const QString fakeJpeg = m_home.path() + "fake.jpg";
    WriteBytes(fakeJpeg, "this is no picture");
    const QString song = m_folder + "song.mp3";
    WriteBytes(song, "ID3");
    struct Case
    {
        QStringList files;
        bool onBox; // onto the picture box, else onto the grid
    };
    const QList<Case> cases {
        { { binary }, false },
        { { fakeJpeg }, true },
        { { fakeJpeg }, false },
        { { m_folder + "turned.jpg", binary }, false }, // one bad file spoils the drop
        { { song }, false }, // a sound without its picture
        { { m_home.path() + "missing.jpg" }, false },
    };
    for (const Case& testCase : cases) {
        const auto before = boxes.boxes.size();
        drop(testCase.files, testCase.onBox ? onPictureBox() : onGrid());
        ASSERT_EQ(boxes.boxes.size(), before + 1) << testCase.files.join(' ').toStdString();
        EXPECT_EQ(boxes.boxes.last().type, FakeMessageBoxes::Kind::Error);
        EXPECT_TRUE(boxes.boxes.last().text.contains(QFileInfo(testCase.files.last()).fileName()))
            << lastBox().toStdString();
        EXPECT_EQ(shownWords(), QStringList { "cat" });
        EXPECT_EQ(storedPhoto(0), photo);
        EXPECT_FALSE(data().modified());
    }

    // An address on the web is not taken at all.
    QMimeData web;
    web.setUrls({ QUrl("https://example.org/cat.jpg") });
    QDragEnterEvent enter(onGrid(), Qt::CopyAction, &web, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(m_editor.get(), &enter);
    EXPECT_FALSE(enter.isAccepted());
}

TEST_F(PictureDropTest, PictureFromAFileAndACopiedFilePaste)
{
    add("cat");
    settle();
    dialogs.openAnswers.push_back(m_folder + "turned.jpg");
    find<QAbstractButton>("pictureFromFileButton")->click();
    ASSERT_EQ(dialogs.calls.size(), 1);
    EXPECT_TRUE(dialogs.calls[0].filter.contains("*.jpg;")) << dialogs.calls[0].filter.toStdString();
    EXPECT_TRUE(dialogs.calls[0].filter.contains("*.png;"));
    EXPECT_EQ(asStored(storedPhoto(0)).size(), QSize(20, 40));

    // A file copied in a file manager pastes that picture.
    board.files = QStringList { m_folder + QString::fromUtf8("奶奶.jpg") };
    find<QAbstractButton>("pastePictureButton")->click();
    EXPECT_EQ(storedPhoto(0), m_grandma);

    // A copied file that is no picture is refused, the picture stays.
    const QString text = m_home.path() + "words.txt";
    WriteBytes(text, "one\r\n");
    board.files = QStringList { text };
    find<QAbstractButton>("pastePictureButton")->click();
    EXPECT_EQ(boxes.boxes.last().type, FakeMessageBoxes::Kind::Error);
    EXPECT_EQ(storedPhoto(0), m_grandma);

    // Nothing to paste: said so.
    board.files.clear();
    board.picture = QImage();
    find<QAbstractButton>("pastePictureButton")->click();
    EXPECT_EQ(boxes.boxes.last().type, FakeMessageBoxes::Kind::Information);
    EXPECT_EQ(storedPhoto(0), m_grandma);

    // WebP, read by Qt's image plugins, is stored as JPEG.
    if (!QImageWriter::supportedImageFormats().contains("webp"))
        GTEST_SKIP() << "Qt's WebP plugin is not installed (qt6-image-formats-plugins)";
    WriteBytes(m_folder + "cup.webp", encoded(smallPicture(Qt::yellow), "WEBP"));
    dialogs.openAnswers.push_back(m_folder + "cup.webp");
    find<QAbstractButton>("pictureFromFileButton")->click();
    EXPECT_TRUE(storedPhoto(0).startsWith("\xFF\xD8\xFF"));
    EXPECT_TRUE(near(asStored(storedPhoto(0)).pixel(4, 3), Qt::yellow));
}

// The system clipboard: a photo's bytes (as an image viewer copies them) come upright; copied
// files are named whichever way the file manager names them.
TEST(SystemClipboardTest, PhotoBytesComeUprightAndCopiedFilesAreNamed)
{
    SystemClipboard board;
    auto* photo = new QMimeData;
    photo->setData("image/jpeg", turnedJpeg(twoColours(40, 20, Qt::red, Qt::blue)));
    QGuiApplication::clipboard()->setMimeData(photo);
    const QImage pasted = board.image();
    ASSERT_EQ(pasted.size(), QSize(20, 40));
    EXPECT_TRUE(near(pasted.pixel(10, 5), Qt::red));
    EXPECT_TRUE(board.fileNames().isEmpty());

    auto* files = new QMimeData;
    files->setUrls({ QUrl::fromLocalFile("/home/a/cat.jpg"), QUrl("https://example.org/dog.jpg"),
        QUrl::fromLocalFile(QString::fromUtf8("/home/a/奶奶.png")) });
    QGuiApplication::clipboard()->setMimeData(files);
    EXPECT_EQ(board.fileNames(), (QStringList { "/home/a/cat.jpg", QString::fromUtf8("/home/a/奶奶.png") }));

    auto* gnome = new QMimeData;
    gnome->setData("x-special/gnome-copied-files", "copy\nfile:///home/a/cat.jpg\nfile:///home/a/%E5%A5%B6.png");
    QGuiApplication::clipboard()->setMimeData(gnome);
    EXPECT_EQ(board.fileNames(), (QStringList { "/home/a/cat.jpg", QString::fromUtf8("/home/a/奶.png") }));
    QGuiApplication::clipboard()->clear();
}

} // namespace
