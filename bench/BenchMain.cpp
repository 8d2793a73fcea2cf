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

TBenchSteps* ProgramSteps = nullptr;

QTemporaryDir& HomeFolder()
{
    static QTemporaryDir Dir;
    return Dir;
}

} // namespace

TBenchSteps::TBenchSteps(
    std::function<int(int, char**)> Early, std::function<bool()> SetUp, std::function<void()> TearDown)
    : Early(std::move(Early))
    , SetUp(std::move(SetUp))
    , TearDown(std::move(TearDown))
{
    ProgramSteps = this;
}

QString BenchHome()
{
    return HomeFolder().path() + QLatin1Char('/');
}

int main(int argc, char** argv)
{
    if (ProgramSteps && ProgramSteps->Early) {
        const int Code = ProgramSteps->Early(argc, argv);
        if (Code >= 0)
            return Code;
    }
    if (!HomeFolder().isValid())
        return 1;
    qputenv("TUMBALO_HOME", QFile::encodeName(BenchHome()));
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    BenchApplication App(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    if (ProgramSteps && ProgramSteps->SetUp && !ProgramSteps->SetUp())
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    if (ProgramSteps && ProgramSteps->TearDown)
        ProgramSteps->TearDown();
    benchmark::Shutdown();
    return 0;
}
