// SPDX-License-Identifier: GPL-3.0-or-later
#include "uLanguage.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QList>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTranslator>

namespace {

const QString Chinese = QStringLiteral("zh");
const QString English = QStringLiteral("en");
const QString LanguageKey = QStringLiteral("Language");

// The translations InstallTranslations installed, children of the application.
QList<QPointer<QTranslator>> Translators;

// The user's own settings of the program (~/.config/tumbalo/tumbalo.ini), apart from the
// settings that travel with each word list.
QSettings UserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tumbalo"), QStringLiteral("tumbalo"));
}

// A translation the application keeps until it ends; Load fills it, false when it finds none.
template <typename TLoad> void Install(TLoad Load)
{
    auto* Translator = new QTranslator(QCoreApplication::instance());
    if (Load(*Translator)) {
        QCoreApplication::installTranslator(Translator);
        Translators.append(Translator);
    } else {
        delete Translator;
    }
}

} // namespace

QString LanguageOfName(const QString& Name)
{
    const QString Trimmed = Name.trimmed();
    if (Trimmed.isEmpty() || Trimmed.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
        return {};
    return Trimmed.startsWith(Chinese, Qt::CaseInsensitive) ? Chinese : English;
}

QString DesktopLanguage()
{
    const QStringList Languages = QLocale::system().uiLanguages();
    const QString First = LanguageOfName(Languages.isEmpty() ? QLocale::system().name() : Languages.first());
    return First.isEmpty() ? English : First;
}

QString StoredLanguage()
{
    return LanguageOfName(UserSettings().value(LanguageKey).toString());
}

void StoreLanguage(const QString& Code)
{
    QSettings Settings = UserSettings();
    const QString Language = LanguageOfName(Code);
    Settings.setValue(LanguageKey, Language.isEmpty() ? QStringLiteral("auto") : Language);
    Settings.sync();
}

QString ChosenLanguage()
{
    const QString FromEnvironment = LanguageOfName(qEnvironmentVariable("TUMBALO_LANG"));
    if (!FromEnvironment.isEmpty())
        return FromEnvironment;
    const QString Stored = StoredLanguage();
    return Stored.isEmpty() ? DesktopLanguage() : Stored;
}

QString InstallTranslations()
{
    RemoveTranslations();
    const QString Language = ChosenLanguage();
    const QLocale Locale = Language == Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                               : QLocale(QLocale::English, QLocale::UnitedStates);
    // The program's texts are written in Chinese. The few written in English (captions and
    // messages the program's design gives in English, the dialogs' file types) stand as they
    // are in both languages: each translation of those is the text itself.
    Install([&Language](QTranslator& Translator) {
        return Translator.load(Language == Chinese ? QStringLiteral("tumbalo_zh_CN") : QStringLiteral("tumbalo_en"),
            QStringLiteral(":/i18n"));
    });
    Install([&Locale](QTranslator& Translator) {
        return Translator.load(
            Locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    // Qt's number forms and layout direction follow the default locale.
    QLocale::setDefault(Locale);
    return Language;
}

void RemoveTranslations()
{
    for (const QPointer<QTranslator>& Translator : std::as_const(Translators)) {
        if (Translator) {
            QCoreApplication::removeTranslator(Translator);
            delete Translator;
        }
    }
    Translators.clear();
    QLocale::setDefault(QLocale::system());
}
