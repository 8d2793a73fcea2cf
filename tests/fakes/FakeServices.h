// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every fake platform service a window test hands to the play window, the editor or the
// presenter, in one bundle. A fixture derives from it, so its tests reach the fakes by their
// plain names (Clock, Boxes, Speech). Speech and sound belong to the presenter once handed
// over: NewSpeech and NewSound make them and keep a pointer to watch them by.

#include "FakeClipboard.h"
#include "FakeClock.h"
#include "FakeColorDialogs.h"
#include "FakeFileDialogs.h"
#include "FakeMessageBoxes.h"
#include "FakeProgressRunner.h"
#include "FakeSound.h"
#include "FakeSpeech.h"

#include <memory>

struct TFakeServices
{
    std::unique_ptr<FakeSpeech> NewSpeech()
    {
        auto Made = std::make_unique<FakeSpeech>();
        Speech = Made.get();
        return Made;
    }

    std::unique_ptr<FakeSound> NewSound()
    {
        auto Made = std::make_unique<FakeSound>();
        Sound = Made.get();
        return Made;
    }

    FakeClock Clock;
    FakeMessageBoxes Boxes;
    FakeFileDialogs Dialogs;
    FakeClipboard Board;
    FakeColorDialogs Colors;
    FakeProgressRunner Progress;
    FakeSpeech* Speech = nullptr; // the last one made, owned by whom it was handed to
    FakeSound* Sound = nullptr;
};
