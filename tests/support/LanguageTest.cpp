// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"
#include "Error.h"
#include "FileIO.h"
#include "TestLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// One input name and the language code languageOfName should give for it; both are plain C
// strings, converted with fromUtf8.
struct NameCase
{
    const char* name;
    const char* language;
};

// Names are trimmed and compared without regard to case, and only the part before "_", "-" or "."
// counts, so " zh_TW " and "ZH-hant" both give "zh". A language without a translation, such as
// "de_DE" or "C", gives "en", while "auto" and a blank name give "", meaning no choice.
TEST(LanguageTest, NamesOfLanguagesAndLocales)
{
    const NameCase cases[] = {
        { "zh", "zh" },
        { "zh_CN.UTF-8", "zh" },
        { "ZH-hant", "zh" },
        { " zh_TW ", "zh" },
        { "en", "en" },
        { "en_GB.UTF-8", "en" },
        { "de_DE", "en" }, // no German translation: English
        { "C", "en" },
        { "auto", "" },
        { "AUTO", "" },
        { "", "" },
        { "  ", "" },
    };
    for (const NameCase& testCase : cases)
        EXPECT_EQ(languageOfName(QString::fromUtf8(testCase.name)), QString::fromUtf8(testCase.language))
            << testCase.name;
}

// The order is TUMBALO_LANG, then the stored choice, then the desktop's language; with nothing
// stored, the chosen language is the desktop's.
TEST(LanguageTest, VariableWinsOverStoredChoiceWhichWinsOverDesktop)
{
    TestLanguage scope;
    EXPECT_EQ(storedLanguage(), "");
    EXPECT_EQ(chosenLanguage(), desktopLanguage());
    // The test runs under any locale; the one stored is the other one.
    const QString other = desktopLanguage() == "zh" ? "en" : "zh";

    storeLanguage(other);
    EXPECT_EQ(storedLanguage(), other);
    EXPECT_EQ(chosenLanguage(), other);
    EXPECT_TRUE(QFile::exists(scope.settingsFolder() + "/tumbalo/tumbalo.ini")) << "kept in the user's settings";

    // The variable names a locale of the language that is not stored, which is the desktop's.
    // Because the chosen language follows it, the variable outranks the stored choice.
    qputenv("TUMBALO_LANG", other == "zh" ? "en_US.UTF-8" : "zh_CN.UTF-8");
    EXPECT_EQ(chosenLanguage(), desktopLanguage());
    qputenv("TUMBALO_LANG", "auto");
    EXPECT_EQ(chosenLanguage(), other) << "auto leaves the choice to the stored one";

    // Storing "" clears the choice, and the variable is unset so it does not reach later tests.
    storeLanguage("");
    EXPECT_EQ(storedLanguage(), "");
    qunsetenv("TUMBALO_LANG");
    EXPECT_EQ(chosenLanguage(), desktopLanguage()) << "back to the desktop's language";
}

// set returns the language it installed. PlayWindow has Chinese source texts and QtProgressRunner
// English ones, so each language translates only the texts in the other language.
// removeTranslations brings back the source texts.
TEST(LanguageTest, InstalledTranslationsShowOneLanguageAndGoAway)
{
    TestLanguage scope;
    const char* chinese = "确认";
    EXPECT_EQ(scope.set("en"), "en");
    EXPECT_EQ(QCoreApplication::translate("PlayWindow", chinese), "Confirm");
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "Cancel");
    // Installing again replaces the translations installed before.
    EXPECT_EQ(scope.set("zh"), "zh");
    EXPECT_EQ(QCoreApplication::translate("PlayWindow", chinese), QString::fromUtf8(chinese));
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "取消");
    removeTranslations();
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "Cancel");
}

TEST(LanguageTest, ErrorMessagesComeInTheLanguageToo)
{
    TestLanguage scope;
    // Matches any character in the CJK unified ideographs block, U+4E00 to U+9FFF, which only the
    // Chinese message should contain.
    const QRegularExpression han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    const QString missing = scope.settingsFolder() + "/missing.tlo";
    for (const char* code : { "en", "zh" }) {
        scope.set(code);
        QString message;
        // readWholeFile throws on the missing file, and errorText turns the exception into text in
        // the language just set; in both languages the message must name the file.
        try {
            readWholeFile(missing);
        } catch (const std::exception& failure) {
            message = errorText(failure);
        }
        EXPECT_TRUE(message.contains(missing)) << message.toStdString();
        EXPECT_EQ(han.match(message).hasMatch(), QString::fromLatin1(code) == "zh") << message.toStdString();
    }
}

} // namespace
