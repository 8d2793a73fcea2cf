// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for text read from outside (imported text files, pasted text, settings):
// DecodeText with IsValidUtf8, the import's line splitting (TWordData::SplitLines), the
// settings' line splitting and line reading (SplitIniLines, ParseIniLine), the Word field's
// fitting and trimming, and EscapeText. Valid UTF-8 must decode to exactly its text; lines
// hold no line break and give back the text when joined; escaped text holds no control
// character.
#include "FuzzSupport.h"
#include "uIniLine.h"
#include "uTableCells.h"
#include "uText.h"
#include "uWordData.h"

using Fuzz::Check;

namespace {

bool HasLineBreak(const QString& Line)
{
    return Line.contains(QLatin1Char('\n')) || Line.contains(QLatin1Char('\r'));
}

// Text with every CR LF and every lone CR made LF, as the import reads line ends.
QString WithLineFeeds(QString Text)
{
    return Text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void CheckDecoding(const QByteArray& Bytes, const QString& Text)
{
    if (IsValidUtf8(Bytes)) {
        const QByteArray Bom("\xEF\xBB\xBF");
        Check(Text.toUtf8() == (Bytes.startsWith(Bom) ? Bytes.mid(Bom.size()) : Bytes), "valid UTF-8 decoded wrongly");
    }
    // Whether a file ends with a line break or not, the text before it reads the same.
    Check(DecodeText(Bytes + '\n') == Text + QLatin1Char('\n'), "the end of a text is lost or changed in decoding");
}

void CheckImportLines(const QString& Text)
{
    const QStringList Lines = TWordData::SplitLines(Text);
    for (const QString& Line : Lines) {
        Check(!HasLineBreak(Line), "an imported line holds a line break");
        // What the Word field keeps of the line, and what the play window shows of that.
        const QString Word = TableCells::FitText(Line, 50);
        Check(Word.toUcs4().size() <= 50, "a word longer than its field");
        const QString Shown = TWordData::TrimBlanks(Word);
        Check(Shown.isEmpty() || (Shown.front().unicode() > 0x20 && Shown.back().unicode() > 0x20), "trimming");
    }
    QString Joined = Lines.join(QLatin1Char('\n'));
    QString Expected = WithLineFeeds(Text);
    if (Expected.endsWith(QLatin1Char('\n')))
        Expected.chop(1);
    Check(Joined == Expected, "the imported lines do not give back the text");
}

void CheckIniLines(const QString& Text)
{
    for (const QString& Line : SplitIniLines(Text)) {
        Check(!Line.contains(QLatin1Char('\n')), "a settings line holds a line feed");
        const TIniLine Parsed = ParseIniLine(Line);
        if (Parsed.Kind == TIniLine::TKind::Entry)
            Check(!Parsed.Name.isEmpty() && Parsed.Name == Parsed.Name.trimmed()
                    && !Parsed.Name.contains(QLatin1Char('=')),
                "an entry's key");
        if (Parsed.Kind == TIniLine::TKind::Section)
            Check(Parsed.Name == Parsed.Name.trimmed(), "a section's name has blanks around it");
    }
}

void CheckEscaping(const QString& Text)
{
    for (const QChar C : EscapeText(Text))
        Check(C.unicode() >= 0x20 && C.unicode() != 0x7F, "an escaped text holds a control character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size)
{
    const QByteArray Bytes = Fuzz::Bytes(Data, Size);
    const QString Text = DecodeText(Bytes);
    CheckDecoding(Bytes, Text);
    CheckImportLines(Text);
    CheckIniLines(Text);
    CheckEscaping(Text);
    return 0;
}
