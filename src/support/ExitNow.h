// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdio>
#include <cstdlib>
#include <iostream>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

// Ends the process with code without running the destructors of static objects. Qt
// Multimedia's connection to the sound server is such an object, and tearing it down at exit
// now and then aborts inside the sound server's client library (an assertion in its main loop
// while a reply is still being registered), after the program's work is done; a desktop would
// report that as a crash. The leak checker of a sanitizer build still runs first.
[[noreturn]] inline void exitNow(int code)
{
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
#if defined(__SANITIZE_ADDRESS__)
    __lsan_do_leak_check();
#endif
    std::_Exit(code);
}
