// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Clock.h"

#include <cstdint>

// A clock that stands still until the test moves it.
class FakeClock final : public Clock
{
public:
    explicit FakeClock(std::uint32_t start = 1000000)
        : m_now(start)
    { }

    std::uint32_t tickCount() const override { return m_now; }

    void set(std::uint32_t now) { m_now = now; }
    void advance(std::uint32_t milliseconds) { m_now += milliseconds; }

private:
    std::uint32_t m_now;
};
