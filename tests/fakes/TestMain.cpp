// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every test program: the Qt application object first (widget tests need a
// QApplication, the others a QCoreApplication), then GoogleTest, and the end of the process.
#include "ExitNow.h"

#include <gtest/gtest.h>

#ifdef TUMBALO_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    TestApplication app(argc, argv);
    // The verdict is in once the tests have run; what the libraries tear down at exit must
    // not turn it into a crash (see exitNow).
    exitNow(RUN_ALL_TESTS());
}
