// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Language.h"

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
        : m_oldLang(qgetenv("TUMBALO_LANG"))
        , m_hadLang(qEnvironmentVariableIsSet("TUMBALO_LANG"))
    {
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
        qunsetenv("TUMBALO_LANG");
    }
    ~TestLanguage()
    {
        removeTranslations();
        restore("TUMBALO_LANG", m_hadLang, m_oldLang);
    }
    TestLanguage(const TestLanguage&) = delete;
    TestLanguage& operator=(const TestLanguage&) = delete;

    // TUMBALO_LANG := code, and its translations installed; returns the language installed.
    QString set(const char* code)
    {
        qputenv("TUMBALO_LANG", code);
        return installTranslations();
    }

    // Where the user's own settings file goes.
    QString settingsFolder() const { return m_dir.path(); }

private:
    static void restore(const char* name, bool had, const QByteArray& old)
    {
        if (had)
            qputenv(name, old);
        else
            qunsetenv(name);
    }

    QTemporaryDir m_dir;
    QByteArray m_oldLang;
    bool m_hadLang;
};
