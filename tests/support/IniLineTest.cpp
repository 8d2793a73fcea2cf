// SPDX-License-Identifier: GPL-3.0-or-later
#include "uIniLine.h"

#include <gtest/gtest.h>

namespace {

using TKind = TIniLine::TKind;

TEST(IniLineTest, EachLineIsReadAsOneKind)
{
    struct Case
    {
        QString Line;
        TKind Kind;
        QString Name;
        QString Value;
    };
    const Case Cases[] = {
        { "", TKind::Blank, "", "" },
        { " \t ", TKind::Blank, "", "" },
        { "; a note", TKind::Comment, "", "" },
        { "  ;Key=1", TKind::Comment, "", "" }, // a commented-out entry stays a comment
        { "[Tumbalo]", TKind::Section, "Tumbalo", "" },
        { "  [ Column1 ]  ", TKind::Section, "Column1", "" },
        { "[]", TKind::Section, "", "" },
        { "[a=b]", TKind::Section, "a=b", "" }, // brackets win over "="
        { "[open", TKind::Other, "", "" },
        { "Key=Value", TKind::Entry, "Key", "Value" },
        { "  Font Size = 12 ", TKind::Entry, "Font Size", " 12 " }, // the value as written
        { "Key=", TKind::Entry, "Key", "" },
        { "Key=a=b", TKind::Entry, "Key", "a=b" }, // split at the first "="
        { "Key=[x]", TKind::Entry, "Key", "[x]" },
        { "=Value", TKind::Other, "", "" }, // no key
        { "  =Value", TKind::Other, "", "" },
        { "no equals sign", TKind::Other, "", "" },
        { QString::fromUtf8("字体=宋体"), TKind::Entry, QString::fromUtf8("字体"), QString::fromUtf8("宋体") },
    };
    for (const Case& C : Cases) {
        SCOPED_TRACE(C.Line.toStdString());
        const TIniLine Line = ParseIniLine(C.Line);
        EXPECT_EQ(Line.Kind, C.Kind);
        EXPECT_EQ(Line.Name, C.Name);
        EXPECT_EQ(Line.Value, C.Value);
    }
}

TEST(IniLineTest, LinesComeWithoutTheirLineEnds)
{
    struct Case
    {
        QString Text;
        QStringList Lines;
    };
    const Case Cases[] = {
        { "", {} }, { "a", { "a" } }, { "a\r\nb\r\n", { "a", "b" } }, { "a\nb", { "a", "b" } },
        { "a\r\n\r\nb\n", { "a", "", "b" } }, // an empty line inside stays
        { "a\r\n\n", { "a", "" } }, // only the last line end leaves nothing behind
        { "a\rb\n", { "a\rb" } }, // a lone CR is no line end
    };
    for (const Case& C : Cases)
        EXPECT_EQ(SplitIniLines(C.Text), C.Lines) << C.Text.toStdString();
}

} // namespace
