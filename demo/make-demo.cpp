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
#include "uINIFileForEXE.h"
#include "uWordData.h"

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
    QString Word;
    QString Category;
    QColor Color; // invalid: the entry has no colour
    QString Picture; // the drawing's file, or empty for the plain drawing
};

QList<TDemoEntry> ReadEntries(const QString& FileName)
{
    QFile File(FileName);
    if (!File.open(QIODevice::ReadOnly | QIODevice::Text))
        throw Error(QStringLiteral("Cannot read %1").arg(FileName));
    QList<TDemoEntry> Entries;
    int LineNumber = 0;
    QTextStream In(&File);
    In.setEncoding(QStringConverter::Utf8);
    while (!In.atEnd()) {
        const QString Line = In.readLine();
        ++LineNumber;
        if (Line.trimmed().isEmpty() || Line.startsWith(QLatin1Char('#')))
            continue;
        const QStringList Fields = Line.split(QLatin1Char('\t'));
        if (Fields.size() != 4)
            throw Error(QStringLiteral("%1:%2: four tab-separated fields expected").arg(FileName).arg(LineNumber));
        const QString Picture = Fields[3].trimmed();
        TDemoEntry Entry { Fields[0].trimmed(), Fields[1].trimmed(), QColor(),
            Picture == QLatin1String("-") ? QString()
                                          : QFileInfo(FileName).absolutePath() + QStringLiteral("/pictures/") + Picture
                    + QStringLiteral(".svg") };
        if (Fields[2].trimmed() != QLatin1String("-")) {
            Entry.Color = QColor::fromString(Fields[2].trimmed());
            if (!Entry.Color.isValid())
                throw Error(QStringLiteral("%1:%2: bad colour %3").arg(FileName).arg(LineNumber).arg(Fields[2]));
        }
        Entries.append(Entry);
    }
    return Entries;
}

// The colour value of the list file: 0x00BBGGRR.
qint32 ColorValue(const QColor& Color)
{
    return qint32((Color.blue() << 16) | (Color.green() << 8) | Color.red());
}

// A canvas in the entry's colour (white when it has none), lighter towards the middle.
QImage Canvas(const QColor& Color)
{
    QImage Picture(PictureWidth, PictureHeight, QImage::Format_RGB32);
    const QColor Base = Color.isValid() ? Color : QColor(Qt::white);
    QPainter Painter(&Picture);
    QRadialGradient Glow(QPointF(PictureWidth / 2.0, PictureHeight / 2.0), PictureWidth * 0.6);
    Glow.setColorAt(0, Base.lighter(110));
    Glow.setColorAt(1, Base.darker(110));
    Painter.fillRect(Picture.rect(), Glow);
    return Picture;
}

// The plain picture: the word's first letter in a circle.
void DrawPlain(QPainter& Painter, const TDemoEntry& Entry)
{
    const double Radius = PictureHeight * DrawingShare / 2;
    const QRectF Circle(PictureWidth / 2.0 - Radius, PictureHeight / 2.0 - Radius, 2 * Radius, 2 * Radius);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(QPen(QColor(80, 80, 80), Radius / 20));
    Painter.setBrush(QColor::fromHsv(int(qHash(Entry.Word) % 360), 120, 240));
    Painter.drawEllipse(Circle);
    QFont Font;
    Font.setPixelSize(int(Radius * 1.2));
    Font.setBold(true);
    Painter.setFont(Font);
    Painter.setPen(QColor(40, 40, 40));
    Painter.drawText(Circle, Qt::AlignCenter, Entry.Word.left(1).toUpper());
}

QImage DrawPicture(const TDemoEntry& Entry)
{
    QImage Picture = Canvas(Entry.Color);
    QPainter Painter(&Picture);
    if (Entry.Picture.isEmpty()) {
        DrawPlain(Painter, Entry);
        return Picture;
    }
    QSvgRenderer Drawing(Entry.Picture);
    if (!Drawing.isValid())
        throw Error(QStringLiteral("Cannot read the drawing %1").arg(Entry.Picture));
    Painter.setRenderHint(QPainter::Antialiasing);
    const QSizeF Size = Drawing.defaultSize().toSizeF().scaled(
        PictureWidth * DrawingShare, PictureHeight * DrawingShare, Qt::KeepAspectRatio);
    Drawing.render(&Painter,
        QRectF((PictureWidth - Size.width()) / 2, (PictureHeight - Size.height()) / 2, Size.width(), Size.height()));
    return Picture;
}

void MakeDemo(const QString& WordsFile, const QString& OutFile)
{
    const QList<TDemoEntry> Entries = ReadEntries(WordsFile);
    QTemporaryDir Folder;
    if (!Folder.isValid())
        throw Error(QStringLiteral("Cannot make a working folder: %1").arg(Folder.errorString()));
    const QString Dir = Folder.path() + QLatin1Char('/');
    GlobalIniFileName = Dir + QStringLiteral("Tumbalo.ini");
    TWordData Data(Dir, {}, false);
    for (const TDemoEntry& Entry : Entries) {
        TDataTable& Table = Data.DataSet();
        Table.Append();
        Table.FieldByName(QStringLiteral("Word")).SetAsString(Entry.Word);
        if (Entry.Color.isValid())
            Table.FieldByName(QStringLiteral("BackColor")).SetAsInteger(ColorValue(Entry.Color));
        Table.FieldByName(QStringLiteral("Category")).SetAsString(Entry.Category);
        Table.Post();
        Data.StorePhoto(DrawPicture(Entry));
    }
    Data.DataSet().First();

    // A label large enough to read across the room, full screen as the child should see it; F12
    // gives a window of 960 x 720.
    TIniFileForEXE::WriteString(QStringLiteral("FontSize"), QStringLiteral("96"));
    TIniFileForEXE::WriteString(QStringLiteral("IsFullShow"), QStringLiteral("True"));
    TIniFileForEXE::WriteString(QStringLiteral("MainFormWidth"), QStringLiteral("960"));
    TIniFileForEXE::WriteString(QStringLiteral("MainFormHeight"), QStringLiteral("720"));
    TIniFileForEXE::WriteString(QStringLiteral("FirstWord"), Entries.isEmpty() ? QString() : Entries.first().Word);
    TIniFileForEXE::WriteString(QStringLiteral("AutoRunInterval"), QStringLiteral("2000"));

    QFile::remove(OutFile);
    Data.SetModified(true);
    if (!Data.SaveToFile(QFileInfo(OutFile).absoluteFilePath()))
        throw Error(QStringLiteral("Cannot write %1").arg(OutFile));
    std::printf("%s: %d entries\n", qPrintable(OutFile), int(Entries.size()));
}

} // namespace

int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication App(argc, argv);
    const QStringList Args = App.arguments();
    if (Args.size() != 3) {
        std::fprintf(stderr, "usage: make-demo WORDS.txt OUT.tlo\n");
        return 2;
    }
    try {
        MakeDemo(Args[1], Args[2]);
    } catch (const std::exception& E) {
        std::fprintf(stderr, "make-demo: %s\n", qPrintable(ErrorText(E)));
        return 1;
    }
    return 0;
}
