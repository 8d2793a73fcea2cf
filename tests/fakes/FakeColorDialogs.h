// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorDialogs.h"

#include <QList>

#include <deque>

// Answers the colour chooser from a queue the test fills (a cancel when it is empty) and
// records the colour each call started from.
class FakeColorDialogs final : public ColorDialogs
{
public:
    std::optional<QColor> getColor(const QColor& initial) override
    {
        asked.append(initial);
        if (answers.empty())
            return std::nullopt;
        const QColor answer = answers.front();
        answers.pop_front();
        return answer;
    }

    std::deque<QColor> answers;
    QList<QColor> asked;
};
