// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The fuzz targets' one way to report a fault: a check that stops the run with a message
// libFuzzer shows beside the input. No Qt here, so the cipher's target can use it too.

#include <cstdio>
#include <cstdlib>

namespace Fuzz {

// Stops the run when Condition is false: any failed check is a fault the input has found.
inline void check(bool condition, const char* what)
{
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

} // namespace Fuzz
