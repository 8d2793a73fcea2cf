// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// True when the X tests run on a real X server (DISPLAY was set).
extern bool HasXDisplay;

#define SKIP_WITHOUT_X()                                                                                               \
    do {                                                                                                               \
        if (!HasXDisplay)                                                                                              \
            GTEST_SKIP() << "DISPLAY is not set: this test needs an X server (scripts/test runs it under xvfb-run)";   \
    } while (false)

// Runs a helper program to its end (15 s at most) and gives its standard output, trimmed;
// nothing when it did not end in time.
QString RunTool(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Environment = {});

// xdotool with these arguments, through RunTool.
QString XdoTool(const QStringList& Arguments);
