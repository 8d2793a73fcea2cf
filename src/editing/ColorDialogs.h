// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>

#include <optional>

// The colour chooser behind the editor's background colour box. The program passes
// QtColorDialogs; tests pass a fake that answers from a script.
class ColorDialogs
{
public:
    virtual ~ColorDialogs() = default;

    // A colour chosen by the adult, starting from initial (invalid when the entry has none);
    // nothing when the dialog was cancelled.
    virtual std::optional<QColor> getColor(const QColor& initial) = 0;
};
