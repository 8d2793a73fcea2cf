// SPDX-License-Identifier: GPL-3.0-or-later
// The main of every benchmark program: the program's steps before anything else, a program
// folder of its own, the Qt application object (window benchmarks need a QApplication, offscreen
// unless told otherwise; the others a QCoreApplication), then Google Benchmark.
#include "BenchSupport.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#ifdef TUMBALO_BENCH_WIDGETS
#include <QApplication>
using BenchApplication = QApplication;
#else
#include <QCoreApplication>
using BenchApplication = QCoreApplication;
#endif

namespace {

BenchSteps* ProgramSteps = nullptr;

QTemporaryDir& homeFolder()
{
    static QTemporaryDir dir;
    return dir;
}

} // namespace

BenchSteps::BenchSteps(
    std::function<int(int, char**)> early, std::function<bool()> setUp, std::function<void()> tearDown)
    : early(std::move(early))
    , setUp(std::move(setUp))
    , tearDown(std::move(tearDown))
{
    ProgramSteps = this;
}

QString benchHome()
{
    return homeFolder().path() + QLatin1Char('/');
}

int main(int argc, char** argv)
{
    if (ProgramSteps && ProgramSteps->early) {
        const int code = ProgramSteps->early(argc, argv);
        if (code >= 0)
            return code;
    }
    if (!homeFolder().isValid())
        return 1;
    qputenv("TUMBALO_HOME", QFile::encodeName(benchHome()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (ProgramSteps && ProgramSteps->setUp && !ProgramSteps->setUp())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (ProgramSteps && ProgramSteps->tearDown)
        ProgramSteps->tearDown();
    benchmark::Shutdown();
    return 0;
}
