// SPDX-License-Identifier: GPL-3.0-or-later
#include "ExitNow.h"
#include "ProgramStart.h"

int main(int argc, char* argv[])
{
    // Everything of the run (the list, its backup, the log) is written and closed once
    // runProgram returns; only the libraries' own singletons are left.
    exitNow(runProgram(argc, argv));
}
