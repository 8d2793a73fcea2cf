// SPDX-License-Identifier: GPL-3.0-or-later
// The small parts of the play library: key codes, dialog filters, colour values, text
// comparison of file names.

#include "ColorValue.h"
#include "PictureBox.h"
#include "QtFileDialogs.h"
#include "Text.h"
#include "VirtualKeys.h"

#include <QApplication>
#include <QBuffer>
#include <QFile>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// One key case: a Qt key with its modifiers, and the number VirtualKeys::fromQt is expected to
// return for it.
struct KeyCase
{
    int qtKey;
    Qt::KeyboardModifiers modifiers;
    int code;
};

// Runs the conversion once for each KeyCase in the Keys list below.
class VirtualKeyTest : public ::testing::TestWithParam<KeyCase>
{ };

TEST_P(VirtualKeyTest, QtKeysBecomeTheirCodes)
{
    const KeyCase& testCase = GetParam();
    // On failure the Qt key is printed in hex, the form in which Qt's key constants are usually
    // read.
    EXPECT_EQ(VirtualKeys::fromQt(testCase.qtKey, testCase.modifiers), testCase.code) << std::hex << testCase.qtKey;
}

// Shifted symbols give their digit key's code (Shift+$ is 52, like 4), keypad digits get codes of
// their own (keypad 4 is 100, keypad 0 is 96), and a key with no code, such as VolumeUp, gives 0.
INSTANTIATE_TEST_SUITE_P(Keys, VirtualKeyTest,
    ::testing::Values(KeyCase { Qt::Key_Escape, {}, 27 }, KeyCase { Qt::Key_Return, {}, 13 },
        KeyCase { Qt::Key_Enter, Qt::KeypadModifier, 13 }, KeyCase { Qt::Key_F1, {}, 112 },
        KeyCase { Qt::Key_F12, {}, 123 }, KeyCase { Qt::Key_F4, Qt::ControlModifier, 115 },
        KeyCase { Qt::Key_Left, {}, 37 }, KeyCase { Qt::Key_Up, {}, 38 }, KeyCase { Qt::Key_Right, {}, 39 },
        KeyCase { Qt::Key_Down, {}, 40 }, KeyCase { Qt::Key_4, {}, 52 }, KeyCase { Qt::Key_5, {}, 53 },
        KeyCase { Qt::Key_4, Qt::KeypadModifier, 100 }, KeyCase { Qt::Key_0, Qt::KeypadModifier, 96 },
        KeyCase { Qt::Key_Dollar, Qt::ShiftModifier, 52 }, KeyCase { Qt::Key_Percent, Qt::ShiftModifier, 53 },
        KeyCase { Qt::Key_Plus, Qt::KeypadModifier, 107 }, KeyCase { Qt::Key_A, {}, 65 },
        KeyCase { Qt::Key_Z, Qt::ShiftModifier, 90 }, KeyCase { Qt::Key_Space, {}, 32 },
        KeyCase { Qt::Key_Shift, Qt::ShiftModifier, 16 }, KeyCase { Qt::Key_Control, {}, 17 },
        KeyCase { Qt::Key_Alt, {}, 18 }, KeyCase { Qt::Key_Super_L, {}, 91 }, KeyCase { Qt::Key_Tab, {}, 9 },
        KeyCase { Qt::Key_VolumeUp, {}, 0 }));

// One filter case: a string of description|pattern pairs and the Qt name filters it should become.
struct FilterCase
{
    QString filter;
    QStringList expected;
};

class NameFilterTest : public ::testing::TestWithParam<FilterCase>
{ };

TEST_P(NameFilterTest, PipePairsBecomeQtFilters)
{
    // GetParam is called per use; the filter string goes into the failure message.
    EXPECT_EQ(QtFileDialogs::nameFilters(GetParam().filter), GetParam().expected) << GetParam().filter.toStdString();
}

// A description's own parenthesised part is dropped and rebuilt from its pattern, with semicolons
// turned into spaces; a description left without a pattern is dropped, and an empty string gives
// no filters.
INSTANTIATE_TEST_SUITE_P(Filters, NameFilterTest,
    ::testing::Values(FilterCase { "Tumbalo(*.tlo)|*.tlo", { "Tumbalo (*.tlo)" } },
        FilterCase { "Tumbalo(*.tlo)|*.tlo|Text file(*.txt)|*.txt", { "Tumbalo (*.tlo)", "Text file (*.txt)" } },
        FilterCase { "Sound|*.wav;*.mp3", { "Sound (*.wav *.mp3)" } },
        FilterCase { "Sound (*.wav;*.mp3)|*.wav;*.mp3", { "Sound (*.wav *.mp3)" } },
        FilterCase { "All|*.*|Dangling", { "All (*.*)" } }, FilterCase { "", {} }));

// One colour case: a stored value, the palette role it should resolve to, and otherwise the RGB
// colour it stands for.
struct ColorCase
{
    std::uint32_t value;
    QPalette::ColorRole role; // NoRole: an RGB colour
    QColor rgb;
};

class ColorValueTest : public ::testing::TestWithParam<ColorCase>
{ };

// Values whose top byte is 0xFF are expected to come from the palette; other values are read as
// blue, green, red from high to low, so 0x000000FF is pure red.
TEST_P(ColorValueTest, ValuesPaintAsRgbOrAsThePalette)
{
    const ColorCase& testCase = GetParam();
    QPalette palette;
    // Each role gets a different colour, so a value resolved to the wrong role fails the
    // comparison.
    palette.setColor(QPalette::Button, QColor(1, 2, 3));
    palette.setColor(QPalette::Window, QColor(4, 5, 6));
    palette.setColor(QPalette::Highlight, QColor(7, 8, 9));
    palette.setColor(QPalette::WindowText, QColor(10, 11, 12));
    const QColor expected = testCase.role == QPalette::NoRole ? testCase.rgb : palette.color(testCase.role);
    EXPECT_EQ(colorFromValue(testCase.value, palette), expected) << std::hex << testCase.value;
    if (testCase.role == QPalette::NoRole) {
        // Only plain RGB values are turned back, and the top byte is masked off, so the round trip
        // is checked on the low 24 bits alone.
        EXPECT_EQ(valueFromColor(expected), testCase.value & 0x00FFFFFF);
    }
}

INSTANTIATE_TEST_SUITE_P(Values, ColorValueTest,
    ::testing::Values(ColorCase { 0x000000FF, QPalette::NoRole, QColor(255, 0, 0) },
        ColorCase { 0x00FF0000, QPalette::NoRole, QColor(0, 0, 255) },
        ColorCase { 0x00808000, QPalette::NoRole, QColor(0, 128, 128) },
        ColorCase { 0x00FFFFFF, QPalette::NoRole, QColor(255, 255, 255) },
        ColorCase { 0xFF00000F, QPalette::Button, {} }, ColorCase { 0xFF000004, QPalette::Window, {} },
        ColorCase { 0xFF00000D, QPalette::Highlight, {} }, ColorCase { 0xFF000007, QPalette::WindowText, {} },
        ColorCase { 0xFF0000FE, QPalette::Button, {} }));

// Compares byte strings, here UTF-8, folding case only for A to Z.
TEST(SameTextAsciiTest, OnlyAsciiLettersIgnoreCase)
{
    EXPECT_TRUE(sameTextAscii("/Home/A.tlo", "/home/a.TLO"));
    EXPECT_FALSE(sameTextAscii("/home/a.tlo", "/home/a.tl"));
    // The two UTF-8 forms differ in bytes that are not ASCII letters, so they count as different.
    EXPECT_FALSE(sameTextAscii(QString::fromUtf8("Ä").toUtf8(), QString::fromUtf8("ä").toUtf8()));
    // The Chinese bytes match exactly and only the ASCII extension differs in case.
    EXPECT_TRUE(sameTextAscii(QString::fromUtf8("海海.tlo").toUtf8(), QString::fromUtf8("海海.TLO").toUtf8()));
    // '[' (0x5B) and '{' (0x7B) differ by the same 0x20 as upper and lower case, but are not
    // letters.
    EXPECT_FALSE(sameTextAscii("[", "{")); // not letters
    EXPECT_TRUE(sameTextAscii("", ""));
}

// A photo is read at the size it is shown, turned as its EXIF orientation says: the size to
// decode is given in the file's own orientation, so a turned photo must not come out squeezed.
TEST(PictureReadToFitTest, DecodesAtTheSizeShownTurnedAsTheCameraSays)
{
    // The files go into a temporary directory that is removed when the test ends.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 80 x 60, left half red, right half blue.
    QImage image(80, 60, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
            image.setPixel(x, y, qRgb(255, 0, 0));
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    // Quality 95 keeps the colours close enough for the 200 thresholds checked below.
    ASSERT_TRUE(image.save(&buffer, "JPG", 95));
    // APP1 "Exif" with one entry: Orientation = 6, shown turned a quarter clockwise.
    static const char Exif[] = "\xFF\xE1\x00\x22"
                               "Exif\x00\x00"
                               "MM\x00\x2A\x00\x00\x00\x08"
                               "\x00\x01"
                               "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                               "\x00\x00\x00\x00";
    QByteArray turned = plain;
    // Inserted at offset 2, right after the two-byte JPEG start marker; sizeof minus one drops
    // only the closing NUL, since the table holds zero bytes that a C-string length would stop at.
    turned.insert(2, QByteArray(Exif, sizeof(Exif) - 1));
    for (const auto& [name, bytes] : { std::pair { "plain.jpg", plain }, std::pair { "turned.jpg", turned } }) {
        QFile file(dir.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    struct Case
    {
        const char* file;
        QSize box;
        QSize expected;
        bool redOnTop; // turned: the left half comes to the top
    };
    // 80x60 in a 40x40 box halves to 40x30; turned, it shows as 60x80 and halves to 30x40; a box
    // larger than the picture, or an empty box, leaves the shown size unchanged; a missing file
    // gives a null image, whose size is 0x0.
    const Case cases[] = {
        { "plain.jpg", QSize(40, 40), QSize(40, 30), false },
        { "turned.jpg", QSize(40, 40), QSize(30, 40), true },
        { "turned.jpg", QSize(300, 300), QSize(60, 80), true }, // smaller than the box: as it is
        { "plain.jpg", QSize(), QSize(80, 60), false },
        { "missing.jpg", QSize(40, 40), QSize(0, 0), false },
    };
    for (const Case& c : cases) {
        const QImage read = PictureBox::readToFit(dir.filePath(c.file), c.box);
        EXPECT_EQ(read.size(), c.expected) << c.file << " in " << c.box.width() << "x" << c.box.height();
        // Sampled in the middle column, two pixels in from the top and bottom edges.
        if (!read.isNull() && c.redOnTop) {
            EXPECT_GT(qRed(read.pixel(read.width() / 2, 2)), 200) << c.file;
            EXPECT_GT(qBlue(read.pixel(read.width() / 2, read.height() - 3)), 200) << c.file;
        }
    }
}

// Photos in every EXIF orientation, decoded at the size shown and at their own: the same
// picture, the same way round, as Qt's reader turns and scales it; and files that are no
// readable JPEG give no picture or the part that could be read, never a crash.
TEST(PictureReadToFitTest, EveryOrientationAsQtsReaderTurnsIt)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // 120 x 90 in four quarters: red, green / blue, white.
    const QColor quarters[4] = { QColor(230, 20, 20), QColor(20, 200, 30), QColor(20, 30, 230), QColor(250, 250, 250) };
    QImage image(120, 90, QImage::Format_RGB32);
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 120; ++x)
            image.setPixelColor(x, y, quarters[(y >= 45) * 2 + (x >= 60)]);
    QByteArray plain;
    QBuffer buffer(&plain);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG", 95));
    // A square box smaller than the picture, a wide and low one, and one larger than it.
    const QSize boxes[] = { QSize(80, 80), QSize(100, 45), QSize(500, 500) };
    for (char orientation = 1; orientation <= 8; ++orientation) {
        // The length 36 is given explicitly because the bytes hold zeros, at which a plain
        // C-string constructor would stop.
        QByteArray exif("\xFF\xE1\x00\x22"
                        "Exif\x00\x00"
                        "MM\x00\x2A\x00\x00\x00\x08"
                        "\x00\x01"
                        "\x01\x12\x00\x03\x00\x00\x00\x01\x00\x06\x00\x00"
                        "\x00\x00\x00\x00",
            36);
        exif[29] = orientation; // the value of the entry
        const QString path = dir.filePath(QStringLiteral("o%1.jpg").arg(int(orientation)));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A copy is changed, so plain stays without a header for the next orientation.
        file.write(QByteArray(plain).insert(2, exif));
        file.close();
        for (const QSize& box : boxes) {
            const QImage read = PictureBox::readToFit(path, box);
            QImageReader reader(path);
            reader.setAutoTransform(true);
            QImage expected = reader.read();
            // Mirrors readToFit: a picture that already fits is not enlarged.
            if (expected.width() > box.width() || expected.height() > box.height()) // else kept as it is
                expected = PictureBox::scaledToFit(expected, box);
            const std::string caseValue = "orientation " + std::to_string(int(orientation)) + " in "
                + std::to_string(box.width()) + "x" + std::to_string(box.height());
            ASSERT_EQ(read.size(), expected.size()) << caseValue;
            EXPECT_EQ(read.format(), QImage::Format_RGB32) << caseValue;
            // The middle of each quarter of the turned picture.
            for (int q = 0; q < 4; ++q) {
                // Column q % 2 and row q / 2; in an 80x60 result, quarter 0 is sampled at (20,15)
                // and quarter 3 at (60,45).
                const QPoint at((q % 2 * 2 + 1) * read.width() / 4, (q / 2 * 2 + 1) * read.height() / 4);
                const QColor got = read.pixelColor(at);
                const QColor want = expected.pixelColor(at);
                // Summed channel difference up to 30 allows for JPEG loss and for different
                // scaling paths.
                EXPECT_LE(std::abs(got.red() - want.red()) + std::abs(got.green() - want.green())
                        + std::abs(got.blue() - want.blue()),
                    30)
                    << caseValue << ", quarter " << q << ": " << got.name().toStdString() << " for "
                    << want.name().toStdString();
            }
        }
    }

    // Cut short, after its header: what was read, at the size asked; and bytes that are no
    // picture at all: nothing.
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    const QString junk = dir.filePath(QStringLiteral("junk.jpg"));
    for (const auto& [path, bytes] :
        { std::pair { cut, plain.left(plain.size() / 2) }, std::pair { junk, QByteArray(5000, 'x') } }) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QImage part = PictureBox::readToFit(cut, QSize(80, 80));
    // A half file may decode as nothing or as the whole 80x60 picture with its missing part
    // filled; both are accepted.
    EXPECT_TRUE(part.isNull() || part.size() == QSize(80, 60));
    EXPECT_TRUE(PictureBox::readToFit(junk, QSize(80, 80)).isNull());
}

} // namespace
