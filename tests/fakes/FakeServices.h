// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every fake platform service a window test hands to the play window, the editor or the
// presenter, in one bundle. A fixture derives from it, so its tests reach the fakes by their
// plain names (clock, boxes, speech). Speech and sound belong to the presenter once handed
// over: newSpeech and newSound make them and keep a pointer to watch them by.

#include "FakeClipboard.h"
#include "FakeClock.h"
#include "FakeColorDialogs.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeProgressRunner.h"
#include "FakeSound.h"
#include "FakeSpeech.h"

#include <memory>

struct FakeServices
{
    std::unique_ptr<FakeSpeech> newSpeech()
    {
        auto made = std::make_unique<FakeSpeech>();
        speech = made.get();
        return made;
    }

    std::unique_ptr<FakeSound> newSound()
    {
        auto made = std::make_unique<FakeSound>();
        sound = made.get();
        return made;
    }

    FakeClock clock;
    FakeMessageBoxes boxes;
    FakeFileDialogs dialogs;
    FakeClipboard board;
    FakeColorDialogs colors;
    FakeProgressRunner progress;
    FakeSpeech* speech = nullptr; // the last one made, owned by whom it was handed to
    FakeSound* sound = nullptr;
};
