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
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}

QString runTool(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    if (!environment.isEmpty())
        process.setProcessEnvironment(environment);
    process.start(program, arguments);
    if (!process.waitForFinished(15000)) {
        process.kill();
        process.waitForFinished();
        return {};
    }
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QString xdoTool(const QStringList& arguments)
{
    return runTool(QStringLiteral("xdotool"), arguments);
}
