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
QString runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment = {});

// xdotool with these arguments, through runTool.
QString xdoTool(const QStringList& arguments);
