// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FakeServices.h"
#include "ListWindows.h"

#include <memory>

// The open list and its windows as the program makes them, on the given fakes (the fake
// clock drives the key guard and the speech guard) and with lock as the keyboard lock.
inline std::unique_ptr<ListWindows> makeFakeListWindows(FakeServices& fakes, KeyboardLock* lock)
{
    PlayServices services;
    services.tickClock = &fakes.clock;
    services.speech = fakes.newSpeech();
    services.sound = fakes.newSound();
    services.boxes = &fakes.boxes;
    services.dialogs = &fakes.dialogs;
    services.board = &fakes.board;
    services.lock = lock;
    services.colors = &fakes.colors;
    services.progress = &fakes.progress;
    return std::make_unique<ListWindows>(std::move(services));
}
