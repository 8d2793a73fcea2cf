// SPDX-License-Identifier: GPL-3.0-or-later
// The demo list that scripts/run opens and the package installs: every entry has a picture,
// drawn large enough to stay sharp on a full 1920 x 1080 screen, where the play window fits
// a 4:3 picture to the screen's height.
#include "WordArchive.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

TEST(DemoListTest, EveryPictureFillsAFullHdScreensHeight)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    WordArchive::unpackArchive(QStringLiteral(TUMBALO_DEMO), folder.path());
    const QStringList pictures = QDir(folder.path()).entryList({ QStringLiteral("Photo*.ADO") }, QDir::Files);
    EXPECT_GE(pictures.size(), 30);
    for (const QString& name : pictures) {
        const QImage picture(folder.path() + QLatin1Char('/') + name, "JPG");
        ASSERT_FALSE(picture.isNull()) << name.toStdString();
        EXPECT_GE(picture.height(), 1080) << name.toStdString();
        EXPECT_GE(picture.width(), 1440) << name.toStdString();
    }
}

} // namespace
