// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Progress.h"

#include <QString>

#include <functional>

// Shows the adult that a long operation (an import, an export, removing duplicates, saving)
// is under way while it runs on the one user-interface thread. The program passes
// QtProgressRunner, a modal progress dialog; tests pass a fake that records the captions and
// presses cancel on cue.
class ProgressRunner
{
public:
    virtual ~ProgressRunner() = default;

    // Runs work and returns when it is done. work reports through the Progress it is given
    // (done of total entries); with canCancel, that Progress answers false once the adult
    // pressed cancel, and work stops before its next entry. Without canCancel the adult only
    // sees that the program is busy. Errors of work reach the caller after the dialog is gone.
    virtual void run(const QString& caption, bool canCancel, const std::function<void(const Progress&)>& work) = 0;
};
