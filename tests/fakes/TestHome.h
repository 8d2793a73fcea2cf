// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

// Points TUMBALO_HOME (the program's folder) at a fresh temporary folder for the lifetime of
// the object, and restores the previous value afterwards.
class TestHome
{
public:
    TestHome()
        : m_old(qgetenv("TUMBALO_HOME"))
        , m_hadOld(qEnvironmentVariableIsSet("TUMBALO_HOME"))
    {
        qputenv("TUMBALO_HOME", m_dir.path().toUtf8());
    }
    ~TestHome()
    {
        if (m_hadOld)
            qputenv("TUMBALO_HOME", m_old);
        else
            qunsetenv("TUMBALO_HOME");
    }
    TestHome(const TestHome&) = delete;
    TestHome& operator=(const TestHome&) = delete;

    // The folder, ending with "/".
    QString path() const { return m_dir.path() + QLatin1Char('/'); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
    bool m_hadOld;
};
