// SPDX-License-Identifier: GPL-3.0-or-later
// make-demo: builds the demo word list from a text file.
//
//   make-demo WORDS.txt OUT.tlo
//
// WORDS.txt has one entry per line: word, category, background colour (#RRGGBB or "-") and
// a picture name (or "-"), separated by tabs; "#" starts a comment line. A picture name
// stands for the scalable drawing pictures/NAME.svg beside WORDS.txt, drawn on the entry's
// colour at the size a full 1920 x 1080 screen shows it (1440 x 1080: the play window fits a
// picture to its height), so it stays sharp there; "-" gives a plain drawing of the word's
// first letter. The list's settings ask for a large label in a roomy window. Errors (a
// missing or unreadable drawing among them) go to standard error with exit status 1.

#include "Error.h"
#include "ListSettings.h"
#include "WordList.h"

#include <QColor>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <QTextStream>

#include <cstdio>

namespace {

constexpr int PictureWidth = 1440;
constexpr int PictureHeight = 1080;
// The drawing's share of the picture's height.
constexpr double DrawingShare = 0.8;

struct TDemoEntry
{
    QString word;
    QString category;
    QColor color; // invalid: the entry has no colour
    QString picture; // the drawing's file, or empty for the plain drawing
};

QList<TDemoEntry> readEntries(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Cannot read %1").arg(fileName));
    QList<TDemoEntry> entries;
    int lineNumber = 0;
    QTextStream in(&file);
    in.setEncoding(QStringConverter::Utf8);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        ++lineNumber;
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() != 4)
            throw Error(QStringLiteral("%1:%2: four tab-separated fields expected").arg(fileName).arg(lineNumber));
        const QString picture = fields[3].trimmed();
        TDemoEntry entry { fields[0].trimmed(), fields[1].trimmed(), QColor(),
            picture == QLatin1String("-") ? QString()
                                          : QFileInfo(fileName).absolutePath() + QStringLiteral("/pictures/") + picture
                    + QStringLiteral(".svg") };
        if (fields[2].trimmed() != QLatin1String("-")) {
            entry.color = QColor::fromString(fields[2].trimmed());
            if (!entry.color.isValid())
                throw Error(QStringLiteral("%1:%2: bad colour %3").arg(fileName).arg(lineNumber).arg(fields[2]));
        }
        entries.append(entry);
    }
    return entries;
}

// The colour value of the list file: 0x00BBGGRR.
qint32 colorValue(const QColor& color)
{
    return qint32((color.blue() << 16) | (color.green() << 8) | color.red());
}

// A canvas in the entry's colour (white when it has none), lighter towards the middle.
QImage canvas(const QColor& color)
{
    QImage picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    const QColor base = color.isValid() ? color : QColor(Qt::white);
    QPainter painter(&picture);
    QRadialGradient glow(QPointF(PictureWidth / 2.0, PictureHeight / 2.0), PictureWidth * 0.6);
    glow.setColorAt(0, base.lighter(110));
    glow.setColorAt(1, base.darker(110));
    painter.fillRect(picture.rect(), glow);
    return picture;
}

// The plain picture: the word's first letter in a circle.
void drawPlain(QPainter& painter, const TDemoEntry& entry)
{
    const double radius = PictureHeight * DrawingShare / 2;
    const QRectF circle(PictureWidth / 2.0 - radius, PictureHeight / 2.0 - radius, 2 * radius, 2 * radius);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(80, 80, 80), radius / 20));
    painter.setBrush(QColor::fromHsv(int(qHash(entry.word) % 360), 120, 240));
    painter.drawEllipse(circle);
    QFont font;
    font.setPixelSize(int(radius * 1.2));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(QColor(40, 40, 40));
    painter.drawText(circle, Qt::AlignCenter, entry.word.left(1).toUpper());
}

QImage drawPicture(const TDemoEntry& entry)
{
    QImage picture = canvas(entry.color);
    QPainter painter(&picture);
    if (entry.picture.isEmpty()) {
        drawPlain(painter, entry);
        return picture;
    }
    QSvgRenderer drawing(entry.picture);
    if (!drawing.isValid())
        throw Error(QStringLiteral("Cannot read the drawing %1").arg(entry.picture));
    painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF size = drawing.defaultSize().toSizeF().scaled(
        PictureWidth * DrawingShare, PictureHeight * DrawingShare, Qt::KeepAspectRatio);
    drawing.render(&painter,
        QRectF((PictureWidth - size.width()) / 2, (PictureHeight - size.height()) / 2, size.width(), size.height()));
    return picture;
}

void makeDemo(const QString& wordsFile, const QString& outFile)
{
    const QList<TDemoEntry> entries = readEntries(wordsFile);
    QTemporaryDir folder;
    if (!folder.isValid())
        throw Error(QStringLiteral("Cannot make a working folder: %1").arg(folder.errorString()));
    const QString dir = folder.path() + QLatin1Char('/');
    WordList data(dir, {}, false);
    for (const TDemoEntry& entry : entries) {
        DataTable& table = data.dataSet();
        table.append();
        table.fieldByName(QStringLiteral("Word")).setAsString(entry.word);
        if (entry.color.isValid())
            table.fieldByName(QStringLiteral("BackColor")).setAsInteger(colorValue(entry.color));
        table.fieldByName(QStringLiteral("Category")).setAsString(entry.category);
        table.post();
        data.storePhoto(drawPicture(entry));
    }
    data.dataSet().first();

    // A label large enough to read across the room, full screen as the child should see it; F12
    // gives a window of 960 x 720.
    ListSettings settings = data.settings();
    settings.setFontSize(96);
    settings.setFullShow(true);
    settings.setWindowedSize({ 960, 720 });
    settings.setFirstWord(entries.isEmpty() ? QString() : entries.first().word);
    settings.setAutoRunInterval(2000);

    QFile::remove(outFile);
    data.setModified(true);
    if (!data.saveToFile(QFileInfo(outFile).absoluteFilePath()))
        throw Error(QStringLiteral("Cannot write %1").arg(outFile));
    std::printf("%s: %d entries\n", qPrintable(outFile), int(entries.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: make-demo WORDS.txt OUT.tlo\n");
        return 2;
    }
    try {
        makeDemo(args[1], args[2]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "make-demo: %s\n", qPrintable(errorText(e)));
        return 1;
    }
    return 0;
}
