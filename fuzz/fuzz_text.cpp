// SPDX-License-Identifier: GPL-3.0-or-later
// libFuzzer target for text read from outside (imported text files, pasted text, settings):
// decodeText with isValidUtf8, the import's line splitting (WordList::splitLines), the
// settings' line splitting and line reading (splitIniLines, parseIniLine), the Word field's
// fitting and trimming, and escapeText. Valid UTF-8 must decode to exactly its text; lines
// hold no line break and give back the text when joined; escaped text holds no control
// character.
#include "FuzzSupport.h"
#include "IniLine.h"
#include "TableCells.h"
#include "Text.h"
#include "WordList.h"

using Fuzz::check;

namespace {

bool hasLineBreak(const QString& line)
{
    return line.contains(QLatin1Char('\n')) || line.contains(QLatin1Char('\r'));
}

// Text with every CR LF and every lone CR made LF, as the import reads line ends.
QString withLineFeeds(QString text)
{
    return text.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
}

void checkDecoding(const QByteArray& bytes, const QString& text)
{
    if (isValidUtf8(bytes)) {
        const QByteArray bom("\xEF\xBB\xBF");
        check(text.toUtf8() == (bytes.startsWith(bom) ? bytes.mid(bom.size()) : bytes), "valid UTF-8 decoded wrongly");
    }
    // Whether a file ends with a line break or not, the text before it reads the same.
    check(decodeText(bytes + '\n') == text + QLatin1Char('\n'), "the end of a text is lost or changed in decoding");
}

void checkImportLines(const QString& text)
{
    const QStringList lines = WordList::splitLines(text);
    for (const QString& line : lines) {
        check(!hasLineBreak(line), "an imported line holds a line break");
        // What the Word field keeps of the line, and what the play window shows of that.
        const QString word = TableCells::fitText(line, 50);
        check(word.toUcs4().size() <= 50, "a word longer than its field");
        const QString shown = WordList::trimBlanks(word);
        check(shown.isEmpty() || (shown.front().unicode() > 0x20 && shown.back().unicode() > 0x20), "trimming");
    }
    QString joined = lines.join(QLatin1Char('\n'));
    QString expected = withLineFeeds(text);
    if (expected.endsWith(QLatin1Char('\n')))
        expected.chop(1);
    check(joined == expected, "the imported lines do not give back the text");
}

void checkIniLines(const QString& text)
{
    for (const QString& line : splitIniLines(text)) {
        check(!line.contains(QLatin1Char('\n')), "a settings line holds a line feed");
        const IniLine parsed = parseIniLine(line);
        if (parsed.kind == IniLine::Kind::Entry)
            check(!parsed.name.isEmpty() && parsed.name == parsed.name.trimmed()
                    && !parsed.name.contains(QLatin1Char('=')),
                "an entry's key");
        if (parsed.kind == IniLine::Kind::Section)
            check(parsed.name == parsed.name.trimmed(), "a section's name has blanks around it");
    }
}

void checkEscaping(const QString& text)
{
    for (const QChar c : escapeText(text))
        check(c.unicode() >= 0x20 && c.unicode() != 0x7F, "an escaped text holds a control character");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes = Fuzz::bytes(data, size);
    const QString text = decodeText(bytes);
    checkDecoding(bytes, text);
    checkImportLines(text);
    checkIniLines(text);
    checkEscaping(text);
    return 0;
}
