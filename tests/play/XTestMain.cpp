// SPDX-License-Identifier: GPL-3.0-or-later
// The main of the X tests: they need a real X server (scripts/test runs them under xvfb-run),
// so the xcb platform is chosen here. Without DISPLAY the program starts offscreen and every
// test skips with the reason.
#include "XTestMain.h"

#include <QApplication>
#include <QProcess>

#include <gtest/gtest.h>

bool HasXDisplay = false;

int main(int argc, char** argv)
{
    HasXDisplay = !qEnvironmentVariableIsEmpty("DISPLAY");
    qputenv("QT_QPA_PLATFORM", HasXDisplay ? "xcb" : "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    QApplication App(argc, argv);
    return RUN_ALL_TESTS();
}

QString RunTool(const QString& Program, const QStringList& Arguments, const QProcessEnvironment& Environment)
{
    QProcess Process;
    if (!Environment.isEmpty())
        Process.setProcessEnvironment(Environment);
    Process.start(Program, Arguments);
    if (!Process.waitForFinished(15000)) {
        Process.kill();
        Process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(Process.readAllStandardOutput()).trimmed();
}

QString XdoTool(const QStringList& Arguments)
{
    return RunTool(QStringLiteral("xdotool"), Arguments);
}
