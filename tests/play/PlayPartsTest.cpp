// SPDX-License-Identifier: GPL-3.0-or-later
// The small parts of the play library: key codes, dialog filters, colour values, text
// comparison of file names.

#include "QtFileDialogs.h"
#include "VirtualKeys.h"
#include "uColorValue.h"
#include "uPictureBox.h"
#include "uTumbaloMain.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

struct TKeyCase
{
    int QtKey;
    Qt::KeyboardModifiers Modifiers;
    int Code;
};

class VirtualKeyTest : public ::testing::TestWithParam<TKeyCase>
{ };

TEST_P(VirtualKeyTest, QtKeysBecomeTheirCodes)
{
    const TKeyCase& Case = GetParam();
    EXPECT_EQ(VirtualKeys::FromQt(Case.QtKey, Case.Modifiers), Case.Code) << std::hex << Case.QtKey;
}

INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTest,
    ::testing::Values(TKeyCase { Qt::Key_Escape, {}, 27 }, TKeyCase { Qt::Key_Return, {}, 13 },
        TKeyCase { Qt::Key_Enter, Qt::KeypadModifier, 13 }, TKeyCase { Qt::Key_F1, {}, 112 },
        TKeyCase { Qt::Key_F12, {}, 123 }, TKeyCase { Qt::Key_F4, Qt::ControlModifier, 115 },
        TKeyCase { Qt::Key_Left, {}, 37 }, TKeyCase { Qt::Key_Up, {}, 38 }, TKeyCase { Qt::Key_Right, {}, 39 },
        TKeyCase { Qt::Key_Down, {}, 40 }, TKeyCase { Qt::Key_4, {}, 52 }, TKeyCase { Qt::Key_5, {}, 53 },
        TKeyCase { Qt::Key_4, Qt::KeypadModifier, 100 }, TKeyCase { Qt::Key_0, Qt::KeypadModifier, 96 },
        TKeyCase { Qt::Key_Dollar, Qt::ShiftModifier, 52 }, TKeyCase { Qt::Key_Percent, Qt::ShiftModifier, 53 },
        TKeyCase { Qt::Key_Plus, Qt::KeypadModifier, 107 }, TKeyCase { Qt::Key_A, {}, 65 },
        TKeyCase { Qt::Key_Z, Qt::ShiftModifier, 90 }, TKeyCase { Qt::Key_Space, {}, 32 },
        TKeyCase { Qt::Key_Shift, Qt::ShiftModifier, 16 }, TKeyCase { Qt::Key_Control, {}, 17 },
        TKeyCase { Qt::Key_Alt, {}, 18 }, TKeyCase { Qt::Key_Super_L, {}, 91 }, TKeyCase { Qt::Key_Tab, {}, 9 },
        TKeyCase { Qt::Key_VolumeUp, {}, 0 }));

struct TFilterCase
{
    QString Filter;
    QStringList Expected;
};

class NameFilterTest : public ::testing::TestWithParam<TFilterCase>
{ };

TEST_P(NameFilterTest, PipePairsBecomeQtFilters)
{
    EXPECT_EQ(QtFileDialogs::NameFilters(GetParam().Filter), GetParam().Expected) << GetParam().Filter.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Filters, NameFilterTest,
    ::testing::Values(TFilterCase { "Tumbalo(*.tlo)|*.tlo", { "Tumbalo (*.tlo)" } },
        TFilterCase { "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt", { "Tumbalo (*.tlo)", "Text file (*.txt)" } },
        TFilterCase { "Sound|*.wav;*.mp3", { "Sound (*.wav *.mp3)" } },
        TFilterCase { "Sound (*.wav;*.mp3)|*.wav;*.mp3", { "Sound (*.wav *.mp3)" } },
        TFilterCase { "All|*.*|Dangling", { "All (*.*)" } }, TFilterCase { "", {} }));

struct TColorCase
{
    std::uint32_t Value;
    QPalette::ColorRole Role; // NoRole: an RGB colour
    QColor Rgb;
};

class ColorValueTest : public ::testing::TestWithParam<TColorCase>
{ };

TEST_P(ColorValueTest, ValuesPaintAsRgbOrAsThePalette)
{
    const TColorCase& Case = GetParam();
    QPalette Palette;
    Palette.setColor(QPalette::Button, QColor(1, 2, 3));
    Palette.setColor(QPalette::Window, QColor(4, 5, 6));
    Palette.setColor(QPalette::Highlight, QColor(7, 8, 9));
    Palette.setColor(QPalette::WindowText, QColor(10, 11, 12));
    const QColor Expected = Case.Role == QPalette::NoRole ? Case.Rgb : Palette.color(Case.Role);
    EXPECT_EQ(ColorFromValue(Case.Value, Palette), Expected) << std::hex << Case.Value;
    if (Case.Role == QPalette::NoRole) {
        EXPECT_EQ(ValueFromColor(Expected), Case.Value & 0x00FFFFFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ColorValueTest,
    ::testing::Values(TColorCase { 0x000000FF, QPalette::NoRole, QColor(255, 0, 0) },
        TColorCase { 0x00FF0000, QPalette::NoRole, QColor(0, 0, 255) },
        TColorCase { 0x00808000, QPalette::NoRole, QColor(0, 128, 128) },
        TColorCase { 0x00FFFFFF, QPalette::NoRole, QColor(255, 255, 255) },
        TColorCase { 0xFF00000F, QPalette::Button, {} }, TColorCase { 0xFF000004, QPalette::Window, {} },
        TColorCase { 0xFF00000D, QPalette::Highlight, {} }, TColorCase { 0xFF000007, QPalette::WindowText, {} },
        TColorCase { 0xFF0000FE, QPalette::Button, {} }));

TEST(SameTextAsciiTest, OnlyAsciiLettersIgnoreCase)
{
    EXPECT_TRUE(SameTextAscii("/Home/A.tlo", "/home/a.TLO"));
    EXPECT_FALSE(SameTextAscii("/home/a.tlo", "/home/a.tl"));
    EXPECT_FALSE(SameTextAscii(QString::fromUtf8("Ä").toUtf8(), QString::fromUtf8("ä").toUtf8()));
    EXPECT_TRUE(SameTextAscii(QString::fromUtf8("海海.tlo").toUtf8(), QString::fromUtf8("海海.TLO").toUtf8()));
    EXPECT_FALSE(SameTextAscii("[", "{")); // not letters
    EXPECT_TRUE(SameTextAscii("", ""));
}

// A photo is read at the size it is shown, turned as its EXIF orientation says: the size to
// decode is given in the file's own orientation, so a turned photo must not come out squeezed.
TEST(PictureReadToFitTest, DecodesAtTheSizeShownTurnedAsTheCameraSays)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // 80 x 60, left half red, right half blue.
    QImage Image(80, 60, QImage::Format_RGB32);
    Image.fill(Qt::blue);
    for (int Y = 0; Y < 60; ++Y)
        for (int X = 0; X < 40; ++X)
            Image.setPixel(X, Y, qRgb(255, 0, 0));
    QByteArray Plain;
    QBuffer Buffer(&Plain);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Image.save(&Buffer, "JPG", 95));
    // APP1 "Exif" with one entry: Orientation = 6, shown turned a quarter clockwise.
    static const char Exif[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    QByteArray Turned = Plain;
    Turned.insert(2, QByteArray(Exif, sizeof(Exif) - 1));
    for (const auto& [Name, Bytes] : { std::pair { "plain.jpg", Plain }, std::pair { "turned.jpg", Turned } }) {
        QFile File(Dir.filePath(Name));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }

    struct Case
    {
        const char* File;
        QSize Box;
        QSize Expected;
        bool RedOnTop; // turned: the left half comes to the top
    };
    const Case Cases[] = {
        { "plain.jpg", QSize(40, 40), QSize(40, 30), false },
        { "turned.jpg", QSize(40, 40), QSize(30, 40), true },
        { "turned.jpg", QSize(300, 300), QSize(60, 80), true }, // smaller than the box: as it is
        { "plain.jpg", QSize(), QSize(80, 60), false },
        { "missing.jpg", QSize(40, 40), QSize(0, 0), false },
    };
    for (const Case& C : Cases) {
        const QImage Read = TPictureBox::ReadToFit(Dir.filePath(C.File), C.Box);
        EXPECT_EQ(Read.size(), C.Expected) << C.File << " in " << C.Box.width() << "x" << C.Box.height();
        if (!Read.isNull() && C.RedOnTop) {
            EXPECT_GT(qRed(Read.pixel(Read.width() / 2, 2)), 200) << C.File;
            EXPECT_GT(qBlue(Read.pixel(Read.width() / 2, Read.height() - 3)), 200) << C.File;
        }
    }
}

// Photos in every EXIF orientation, decoded at the size shown and at their own: the same
// picture, the same way round, as Qt's reader turns and scales it; and files that are no
// readable JPEG give no picture or the part that could be read, never a crash.
TEST(PictureReadToFitTest, EveryOrientationAsQtsReaderTurnsIt)
{
    QTemporaryDir Dir;
    ASSERT_TRUE(Dir.isValid());
    // 120 x 90 in four quarters: red, green / blue, white.
    const QColor Quarters[4] = { QColor(230, 20, 20), QColor(20, 200, 30), QColor(20, 30, 230), QColor(250, 250, 250) };
    QImage Image(120, 90, QImage::Format_RGB32);
    for (int Y = 0; Y < 90; ++Y)
        for (int X = 0; X < 120; ++X)
            Image.setPixelColor(X, Y, Quarters[(Y >= 45) * 2 + (X >= 60)]);
    QByteArray Plain;
    QBuffer Buffer(&Plain);
    Buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(Image.save(&Buffer, "JPG", 95));
    const QSize Boxes[] = { QSize(80, 80), QSize(100, 45), QSize(500, 500) };
    for (char Orientation = 1; Orientation <= 8; ++Orientation) {
        QByteArray Exif("\xFF\xE1\x00\x22"
                        "Exif\x00\x00"
                        "MM\x00\x2A\x00\x00\x00\x08"
                        "\x00\x01"
                        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                        "\x00\x00\x00\x00",
            36);
        Exif[29] = Orientation; // the value of the entry
        const QString Path = Dir.filePath(QStringLiteral("o%1.jpg").arg(int(Orientation)));
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(QByteArray(Plain).insert(2, Exif));
        File.close();
        for (const QSize& Box : Boxes) {
            const QImage Read = TPictureBox::ReadToFit(Path, Box);
            QImageReader Reader(Path);
            Reader.setAutoTransform(true);
            QImage Expected = Reader.read();
            if (Expected.width() > Box.width() || Expected.height() > Box.height()) // else kept as it is
                Expected = TPictureBox::ScaledToFit(Expected, Box);
            const std::string Case = "orientation " + std::to_string(int(Orientation)) + " in "
                + std::to_string(Box.width()) + "x" + std::to_string(Box.height());
            ASSERT_EQ(Read.size(), Expected.size()) << Case;
            EXPECT_EQ(Read.format(), QImage::Format_RGB32) << Case;
            // The middle of each quarter of the turned picture.
            for (int Q = 0; Q < 4; ++Q) {
                const QPoint At((Q % 2 * 2 + 1) * Read.width() / 4, (Q / 2 * 2 + 1) * Read.height() / 4);
                const QColor Got = Read.pixelColor(At);
                const QColor Want = Expected.pixelColor(At);
                EXPECT_LE(std::abs(Got.red() - Want.red()) + std::abs(Got.green() - Want.green())
                        + std::abs(Got.blue() - Want.blue()),
                    30)
                    << Case << ", quarter " << Q << ": " << Got.name().toStdString() << " for "
                    << Want.name().toStdString();
            }
        }
    }

    // Cut short, after its header: what was read, at the size asked; and bytes that are no
    // picture at all: nothing.
    const QString Cut = Dir.filePath(QStringLiteral("cut.jpg"));
    const QString Junk = Dir.filePath(QStringLiteral("junk.jpg"));
    for (const auto& [Path, Bytes] :
        { std::pair { Cut, Plain.left(Plain.size() / 2) }, std::pair { Junk, QByteArray(5000, 'x') } }) {
        QFile File(Path);
        ASSERT_TRUE(File.open(QIODevice::WriteOnly));
        File.write(Bytes);
    }
    const QImage Part = TPictureBox::ReadToFit(Cut, QSize(80, 80));
    EXPECT_TRUE(Part.isNull() || Part.size() == QSize(80, 60));
    EXPECT_TRUE(TPictureBox::ReadToFit(Junk, QSize(80, 80)).isNull());
}

} // namespace
