// SPDX-License-Identifier: GPL-3.0-or-later
#include "uKeyboardHandOver.h"

#include "InstanceChannel.h"
#include "KeyboardLock.h"
#include "uTumbaloMain.h"

#include <utility>

using namespace InstanceChannel;

TKeyboardHandOver::TKeyboardHandOver(KeyboardLock& Lock, QString Folder)
    : FLock(Lock)
    , FFolder(std::move(Folder))
{ }

void TKeyboardHandOver::TakeFromOthers()
{
    FLock.Resume();
    const QString Own = WindowName(FFolder, OwnHandle());
    for (const QString& Window : TopLevelWindows(FFolder)) {
        if (Window == Own || !IsPlayWindow(Window))
            continue;
        // Whoever held it is the one to take it back; a copy that had yielded already says 0
        // and keeps the holder it knew.
        if (SendActivateApp(Window, false, AnswerTimeoutMs) != 0)
            FPreviousHolder = Window;
    }
}

void TKeyboardHandOver::GiveBack()
{
    if (!FLock.Holds() || FPreviousHolder.isEmpty())
        return;
    SendActivateApp(FPreviousHolder, true, AnswerTimeoutMs);
}

std::uint32_t TKeyboardHandOver::OnActivateApp(bool Active, const std::function<void()>& BringToFront)
{
    if (!Active) {
        const bool Held = FLock.Holds();
        FLock.Yield();
        return Held ? 1 : 0;
    }
    if (BringToFront)
        BringToFront();
    FLock.Resume();
    return 1;
}
