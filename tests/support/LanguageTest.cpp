// SPDX-License-Identifier: GPL-3.0-or-later
#include "Error.h"
#include "TestLanguage.h"
#include "uFileIO.h"
#include "uLanguage.h"

#include <QCoreApplication>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct NameCase
{
    const char* Name;
    const char* Language;
};

TEST(LanguageTest, NamesOfLanguagesAndLocales)
{
    const NameCase Cases[] = {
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
    for (const NameCase& Case : Cases)
        EXPECT_EQ(LanguageOfName(QString::fromUtf8(Case.Name)), QString::fromUtf8(Case.Language)) << Case.Name;
}

TEST(LanguageTest, VariableWinsOverStoredChoiceWhichWinsOverDesktop)
{
    TestLanguage Scope;
    EXPECT_EQ(StoredLanguage(), "");
    EXPECT_EQ(ChosenLanguage(), DesktopLanguage());
    // The test runs under any locale; the one stored is the other one.
    const QString Other = DesktopLanguage() == "zh" ? "en" : "zh";

    StoreLanguage(Other);
    EXPECT_EQ(StoredLanguage(), Other);
    EXPECT_EQ(ChosenLanguage(), Other);
    EXPECT_TRUE(QFile::exists(Scope.SettingsFolder() + "/tumbalo/tumbalo.ini")) << "kept in the user's settings";

    qputenv("TUMBALO_LANG", Other == "zh" ? "en_US.UTF-8" : "zh_CN.UTF-8");
    EXPECT_EQ(ChosenLanguage(), DesktopLanguage());
    qputenv("TUMBALO_LANG", "auto");
    EXPECT_EQ(ChosenLanguage(), Other) << "auto leaves the choice to the stored one";

    StoreLanguage("");
    EXPECT_EQ(StoredLanguage(), "");
    qunsetenv("TUMBALO_LANG");
    EXPECT_EQ(ChosenLanguage(), DesktopLanguage()) << "back to the desktop's language";
}

TEST(LanguageTest, InstalledTranslationsShowOneLanguageAndGoAway)
{
    TestLanguage Scope;
    const char* Chinese = "确认";
    EXPECT_EQ(Scope.Set("en"), "en");
    EXPECT_EQ(QCoreApplication::translate("TFrmTumbalo", Chinese), "Confirm");
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "Cancel");
    // Installing again replaces the translations installed before.
    EXPECT_EQ(Scope.Set("zh"), "zh");
    EXPECT_EQ(QCoreApplication::translate("TFrmTumbalo", Chinese), QString::fromUtf8(Chinese));
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "取消");
    RemoveTranslations();
    EXPECT_EQ(QCoreApplication::translate("QtProgressRunner", "Cancel"), "Cancel");
}

TEST(LanguageTest, ErrorMessagesComeInTheLanguageToo)
{
    TestLanguage Scope;
    const QRegularExpression Han(QStringLiteral("[\\x{4e00}-\\x{9fff}]"));
    const QString Missing = Scope.SettingsFolder() + "/missing.tlo";
    for (const char* Code : { "en", "zh" }) {
        Scope.Set(Code);
        QString Message;
        try {
            ReadWholeFile(Missing);
        } catch (const std::exception& Failure) {
            Message = ErrorText(Failure);
        }
        EXPECT_TRUE(Message.contains(Missing)) << Message.toStdString();
        EXPECT_EQ(Han.match(Message).hasMatch(), QString::fromLatin1(Code) == "zh") << Message.toStdString();
    }
}

} // namespace
