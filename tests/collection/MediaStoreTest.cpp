// SPDX-License-Identifier: GPL-3.0-or-later
#include "MediaStore.h"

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
    void SetUp() override { ASSERT_TRUE(QDir().mkpath(m_dir)); }

    // ASSERT_TRUE returns only from this helper, so a failed open ends the helper while the
    // calling test keeps running.
    static void writeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Members are built in declaration order: the home first, then the path taken from it, then
    // the store on that path.
    TestHome m_home;
    const QString m_dir = m_home.path() + "Work/";
    MediaStore m_store { m_dir };
};

// A name is the kind, the row ID in decimal, then the extension; a negative ID keeps its sign, so
// -3 gives Audio-3.ADO.
TEST_F(MediaStoreTest, FileNamesFollowTheRowID)
{
    EXPECT_EQ(m_store.photoFileName(7), m_dir + "Photo7.ADO");
    EXPECT_EQ(m_store.audioFileName(-3), m_dir + "Audio-3.ADO");
    EXPECT_EQ(m_store.mediaFileName("Kind", ".ext", 12), m_dir + "Kind12.ext");
}

TEST_F(MediaStoreTest, ScanKnowsOnlyNamesTheStoreMakes)
{
    // Of these six, only Photo2.ADO and Audio3.ADO count; a padded number, a lower-case extension,
    // an extra suffix and a missing number are all passed over.
    for (const char* name : { "Photo2.ADO", "Audio3.ADO", "Photo02.ADO", "Photo4.ado", "Audio5.ADO.bak", "Photo.ADO" })
        writeFile(m_dir + name, "x");
    m_store.scan();
    EXPECT_TRUE(m_store.hasPhoto(2));
    EXPECT_TRUE(m_store.hasAudio(3));
    EXPECT_FALSE(m_store.hasAudio(2));
    EXPECT_FALSE(m_store.hasPhoto(3));
    EXPECT_FALSE(m_store.hasPhoto(4));
    EXPECT_FALSE(m_store.hasAudio(5));

    // A file written by somebody else counts once it is noted, and stops counting when gone.
    writeFile(m_store.audioFileName(9), "x");
    EXPECT_FALSE(m_store.hasAudio(9));
    // The false here picks audio, as only hasAudio follows it; each note looks at the disk again,
    // so after the removal the same call drops the row.
    m_store.note(9, false);
    EXPECT_TRUE(m_store.hasAudio(9));
    QFile::remove(m_store.audioFileName(9));
    m_store.note(9, false);
    EXPECT_FALSE(m_store.hasAudio(9));

    m_store.clearMedia(2);
    m_store.clearMedia(3);
    EXPECT_FALSE(m_store.hasPhoto(2));
    EXPECT_FALSE(m_store.hasAudio(3));
    EXPECT_FALSE(QFile::exists(m_dir + "Photo2.ADO"));
    EXPECT_FALSE(QFile::exists(m_dir + "Audio3.ADO"));
}

TEST_F(MediaStoreTest, TransparencyIsFlattenedOnWhite)
{
    // The left half is fully transparent and the right half is black at alpha 128; on white these
    // should read near 255 and near 255 × (255 − 128) / 255 = 127.
    QImage picture(20, 10, QImage::Format_ARGB32);
    picture.fill(Qt::transparent);
    for (int y = 0; y < 10; ++y) {
        for (int x = 10; x < 20; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 0, 128)); // half-transparent black
    }
    m_store.storePhoto(4, picture);
    ASSERT_TRUE(m_store.hasPhoto(4));

    const QImage loaded = m_store.loadPhoto(4);
    ASSERT_EQ(loaded.size(), QSize(20, 10));
    const QColor clear = loaded.pixelColor(3, 5);
    EXPECT_GT(clear.red(), 245);
    EXPECT_GT(clear.green(), 245);
    EXPECT_GT(clear.blue(), 245);
    const QColor half = loaded.pixelColor(16, 5);
    EXPECT_NEAR(half.red(), 127, 8);
    EXPECT_NEAR(half.green(), 127, 8);
    EXPECT_NEAR(half.blue(), 127, 8);
}

TEST_F(MediaStoreTest, APictureThatCannotBeWrittenOrReadRaisesError)
{
    QImage picture(4, 4, QImage::Format_RGB32);
    picture.fill(Qt::green);
    // This store's folder is never made, so the write throws Error, the row is not marked as
    // having a photo, and loading throws too.
    MediaStore missing(m_dir + "missing/");
    EXPECT_THROW(missing.storePhoto(5, picture), Error);
    EXPECT_FALSE(missing.hasPhoto(5));
    EXPECT_THROW(missing.loadPhoto(5), Error);
}

} // namespace
