// SPDX-License-Identifier: GPL-3.0-or-later
#include "IniLine.h"

#include <gtest/gtest.h>

namespace {

using Kind = IniLine::Kind;

TEST(IniLineTest, EachLineIsReadAsOneKind)
{
    struct Case
    {
        QString line;
        Kind kind;
        QString name;
        QString value;
    };
    const Case cases[] = {
        { "", Kind::Blank, "", "" },
        { " \t ", Kind::Blank, "", "" },
        { "; a note", Kind::Comment, "", "" },
        { "  ;Key=1", Kind::Comment, "", "" }, // a commented-out entry stays a comment
        { "[Tumbalo]", Kind::Section, "Tumbalo", "" },
        { "  [ Column1 ]  ", Kind::Section, "Column1", "" },
        { "[]", Kind::Section, "", "" },
        { "[a=b]", Kind::Section, "a=b", "" }, // brackets win over "="
        { "[open", Kind::Other, "", "" },
        { "Key=Value", Kind::Entry, "Key", "Value" },
        { "  Font Size = 12 ", Kind::Entry, "Font Size", " 12 " }, // the value as written
        { "Key=", Kind::Entry, "Key", "" },
        { "Key=a=b", Kind::Entry, "Key", "a=b" }, // split at the first "="
        { "Key=[x]", Kind::Entry, "Key", "[x]" },
        { "=Value", Kind::Other, "", "" }, // no key
        { "  =Value", Kind::Other, "", "" },
        { "no equals sign", Kind::Other, "", "" },
        { QString::fromUtf8("字体=宋体"), Kind::Entry, QString::fromUtf8("字体"), QString::fromUtf8("宋体") },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const IniLine line = parseIniLine(c.line);
        EXPECT_EQ(line.kind, c.kind);
        EXPECT_EQ(line.name, c.name);
        EXPECT_EQ(line.value, c.value);
    }
}

TEST(IniLineTest, LinesComeWithoutTheirLineEnds)
{
    struct Case
    {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        { "", {} }, { "a", { "a" } }, { "a\r\nb\r\n", { "a", "b" } }, { "a\nb", { "a", "b" } },
        { "a\r\n\r\nb\n", { "a", "", "b" } }, // an empty line inside stays
        { "a\r\n\n", { "a", "" } }, // only the last line end leaves nothing behind
        { "a\rb\n", { "a\rb" } }, // a lone CR is no line end
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitIniLines(c.text), c.lines) << c.text.toStdString();
}

} // namespace
