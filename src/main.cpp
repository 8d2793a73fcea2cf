// SPDX-License-Identifier: GPL-3.0-or-later
#include "uTumbaloMain.h"

int main(int argc, char* argv[])
{
    return RunTumbalo(argc, argv);
}
