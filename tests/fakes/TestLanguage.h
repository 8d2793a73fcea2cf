// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "uLanguage.h"

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// For the lifetime of the object: the user's own settings (where the language choice is kept)
// live in a temporary folder and TUMBALO_LANG is unset. Set sets TUMBALO_LANG and installs the
// translations it chooses. Afterwards the variable is as it was and no translation is
// installed, so other tests see the texts as written.
class TestLanguage
{
public:
    TestLanguage()
        : FOldLang(qgetenv("TUMBALO_LANG"))
        , FHadLang(qEnvironmentVariableIsSet("TUMBALO_LANG"))
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, FDir.path());
        qunsetenv("TUMBALO_LANG");
    }
    ~TestLanguage()
    {
        RemoveTranslations();
        Restore("TUMBALO_LANG", FHadLang, FOldLang);
    }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

    // TUMBALO_LANG := Code, and its translations installed; returns the language installed.
    QString Set(const char* Code)
    {
        qputenv("TUMBALO_LANG", Code);
        return InstallTranslations();
    }

    // Where the user's own settings file goes.
    QString SettingsFolder() const { return FDir.path(); }

private:
    static void Restore(const char* Name, bool Had, const QByteArray& Old)
    {
        if (Had)
            qputenv(Name, Old);
        else
            qunsetenv(Name);
    }

    QTemporaryDir FDir;
    QByteArray FOldLang;
    bool FHadLang;
};
