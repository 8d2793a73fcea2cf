// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgressRunner.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

// Runs the work at once, without a window, and records each run's caption, whether it could
// be cancelled and every report it got. With CancelAtReport set, the report of that number
// (counting from 1 over the whole life of the fake) and all later ones answer "stop", as if
// the adult had pressed cancel just then.
class FakeProgressRunner final : public ProgressRunner
{
public:
    struct Ran
    {
        QString caption;
        bool canCancel;
        QList<std::pair<int, int>> reports; // Done, Total
    };

    void run(const QString& caption, bool canCancel, const std::function<void(const Progress&)>& work) override
    {
        runs.append({ caption, canCancel, {} });
        const int index = int(runs.size()) - 1;
        work([this, index, canCancel](int done, int total) {
            runs[index].reports.append({ done, total });
            ++reportCount;
            return !(canCancel && cancelAtReport && reportCount >= *cancelAtReport);
        });
    }

    QList<Ran> runs;
    std::optional<int> cancelAtReport;
    int reportCount = 0;
};
