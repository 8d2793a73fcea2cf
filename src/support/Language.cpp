// SPDX-License-Identifier: GPL-3.0-or-later
#include "Language.h"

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

// The translations installTranslations installed, children of the application.
QList<QPointer<QTranslator>> Translators;

// The user's own settings of the program (~/.config/tumbalo/tumbalo.ini), apart from the
// settings that travel with each word list.
QSettings userSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("tumbalo"), QStringLiteral("tumbalo"));
}

// A translation the application keeps until it ends; load fills it, false when it finds none.
template <typename Load> void install(Load load)
{
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (load(*translator)) {
        QCoreApplication::installTranslator(translator);
        Translators.append(translator);
    } else {
        delete translator;
    }
}

} // namespace

QString languageOfName(const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("auto"), Qt::CaseInsensitive) == 0)
        return {};
    return trimmed.startsWith(Chinese, Qt::CaseInsensitive) ? Chinese : English;
}

QString desktopLanguage()
{
    const QStringList languages = QLocale::system().uiLanguages();
    const QString first = languageOfName(languages.isEmpty() ? QLocale::system().name() : languages.first());
    return first.isEmpty() ? English : first;
}

QString storedLanguage()
{
    return languageOfName(userSettings().value(LanguageKey).toString());
}

void storeLanguage(const QString& code)
{
    QSettings settings = userSettings();
    const QString language = languageOfName(code);
    settings.setValue(LanguageKey, language.isEmpty() ? QStringLiteral("auto") : language);
    settings.sync();
}

QString chosenLanguage()
{
    const QString fromEnvironment = languageOfName(qEnvironmentVariable("TUMBALO_LANG"));
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    const QString stored = storedLanguage();
    return stored.isEmpty() ? desktopLanguage() : stored;
}

QString installTranslations()
{
    removeTranslations();
    const QString language = chosenLanguage();
    const QLocale locale = language == Chinese ? QLocale(QLocale::Chinese, QLocale::China)
                                               : QLocale(QLocale::English, QLocale::UnitedStates);
    // The program's texts are written in Chinese. The few written in English (captions and
    // messages the program's design gives in English, the dialogs' file types) stand as they
    // are in both languages: each translation of those is the text itself.
    install([&language](QTranslator& translator) {
        return translator.load(language == Chinese ? QStringLiteral("tumbalo_zh_CN") : QStringLiteral("tumbalo_en"),
            QStringLiteral(":/i18n"));
    });
    install([&locale](QTranslator& translator) {
        return translator.load(
            locale, QStringLiteral("qtbase"), QStringLiteral("_"), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    });
    // Qt's number forms and layout direction follow the default locale.
    QLocale::setDefault(locale);
    return language;
}

void removeTranslations()
{
    for (const QPointer<QTranslator>& translator : std::as_const(Translators)) {
        if (translator) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
    }
    Translators.clear();
    QLocale::setDefault(QLocale::system());
}
