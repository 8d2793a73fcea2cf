// SPDX-License-Identifier: GPL-3.0-or-later
// The demo list that scripts/run opens and the package installs: every entry has a picture,
// drawn large enough to stay sharp on a full 1920 x 1080 screen, where the play window fits
// a 4:3 picture to the screen's height.
#include "uWordArchive.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DemoListTest, EveryPictureFillsAFullHdScreensHeight)
{
    QTemporaryDir Folder;
    ASSERT_TRUE(Folder.isValid());
    TWordArchive::UnpackArchive(QStringLiteral(TUMBALO_DEMO), Folder.path());
    const QStringList Pictures = QDir(Folder.path()).entryList({ QStringLiteral("Photo*.ADO") }, QDir::Files);
    EXPECT_GE(Pictures.size(), 30);
    for (const QString& Name : Pictures) {
        const QImage Picture(Folder.path() + QLatin1Char('/') + Name, "JPG");
        ASSERT_FALSE(Picture.isNull()) << Name.toStdString();
        EXPECT_GE(Picture.height(), 1080) << Name.toStdString();
        EXPECT_GE(Picture.width(), 1440) << Name.toStdString();
    }
}

} // namespace
