// SPDX-License-Identifier: GPL-3.0-or-later
#include "uMediaStore.h"

#include "Error.h"
#include "TestHome.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

namespace {

// A media store on a folder of its own inside a program folder of its own.
class MediaStoreTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(Dir)); }

    static void WriteFile(const QString& Name, const QByteArray& Bytes)
    {
        QFile File(Name);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }

    TestHome Home;
    const QString Dir = Home.Path() + "Work/";
    TMediaStore Store { Dir };
};

TEST_F(MediaStoreTest, FileNamesFollowTheRowID)
{
    EXPECT_EQ(Store.PhotoFileName(7), Dir + "Photo7.ADO");
    EXPECT_EQ(Store.AudioFileName(-3), Dir + "Audio-3.ADO");
    EXPECT_EQ(Store.MediaFileName("Kind", ".ext", 12), Dir + "Kind12.ext");
}

TEST_F(MediaStoreTest, ScanKnowsOnlyNamesTheStoreMakes)
{
    for (const char* Name : { "Photo2.ADO", "Audio3.ADO", "Photo02.ADO", "Photo4.ado", "Audio5.ADO.bak", "Photo.ADO" })
        WriteFile(Dir + Name, "x");
    Store.Scan();
    EXPECT_TRUE(Store.HasPhoto(2));
    EXPECT_TRUE(Store.HasAudio(3));
    EXPECT_FALSE(Store.HasAudio(2));
    EXPECT_FALSE(Store.HasPhoto(3));
    EXPECT_FALSE(Store.HasPhoto(4));
    EXPECT_FALSE(Store.HasAudio(5));

    // A file written by somebody else counts once it is noted, and stops counting when gone.
    WriteFile(Store.AudioFileName(9), "x");
    EXPECT_FALSE(Store.HasAudio(9));
    Store.Note(9, false);
    EXPECT_TRUE(Store.HasAudio(9));
    QFile::remove(Store.AudioFileName(9));
    Store.Note(9, false);
    EXPECT_FALSE(Store.HasAudio(9));

    Store.ClearMedia(2);
    Store.ClearMedia(3);
    EXPECT_FALSE(Store.HasPhoto(2));
    EXPECT_FALSE(Store.HasAudio(3));
    EXPECT_FALSE(QFile::exists(Dir + "Photo2.ADO"));
    EXPECT_FALSE(QFile::exists(Dir + "Audio3.ADO"));
}

TEST_F(MediaStoreTest, TransparencyIsFlattenedOnWhite)
{
    QImage Picture(20, 10, QImage::Format_ARGB32);
    Picture.fill(Qt::transparent);
    for (int Y = 0; Y < 10; ++Y) {
        for (int X = 10; X < 20; ++X)
            Picture.setPixelColor(X, Y, QColor(0, 0, 0, 128)); // half-transparent black
    }
    Store.StorePhoto(4, Picture);
    ASSERT_TRUE(Store.HasPhoto(4));

    const QImage Loaded = Store.LoadPhoto(4);
    ASSERT_EQ(Loaded.size(), QSize(20, 10));
    const QColor Clear = Loaded.pixelColor(3, 5);
    EXPECT_GT(Clear.red(), 245);
    EXPECT_GT(Clear.green(), 245);
    EXPECT_GT(Clear.blue(), 245);
    const QColor Half = Loaded.pixelColor(16, 5);
    EXPECT_NEAR(Half.red(), 127, 8);
    EXPECT_NEAR(Half.green(), 127, 8);
    EXPECT_NEAR(Half.blue(), 127, 8);
}

TEST_F(MediaStoreTest, APictureThatCannotBeWrittenOrReadRaisesError)
{
    QImage Picture(4, 4, QImage::Format_RGB32);
    Picture.fill(Qt::green);
    TMediaStore Missing(Dir + "missing/");
    EXPECT_THROW(Missing.StorePhoto(5, Picture), Error);
    EXPECT_FALSE(Missing.HasPhoto(5));
    EXPECT_THROW(Missing.LoadPhoto(5), Error);
}

} // namespace
