// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <functional>

// How a long operation (appending thousands of entries, exporting, removing duplicates) tells
// its caller how far it is, and how the caller stops it: done of total entries are finished;
// returning false asks the operation to stop before its next entry. What was done so far stays
// done. An empty Progress means nobody watches and nothing stops the operation.
using Progress = std::function<bool(int done, int total)>;

// The counting side of a Progress for one run over total entries. The operation asks
// mayContinue(done) before each entry; the callback hears of it at the start, then whenever about
// a 500th of the work more is done (every entry for runs of up to 500), so a progress dialog
// that repaints on every report does not slow a run over 100,000 entries down. finish() reports
// the end.
class ProgressCounter
{
public:
    ProgressCounter(const Progress& progress, int total)
        : m_progress(progress)
        , m_total(total)
        , m_step(std::max(1, total / 500))
    { }

    // False when the caller asked to stop: the operation does not start entry number done.
    bool mayContinue(int done)
    {
        if (!m_progress || (m_reported >= 0 && done - m_reported < m_step))
            return true;
        m_reported = done;
        return m_progress(done, m_total);
    }

    // Reports done entries at the end of the run (also after a stop, so the caller sees what
    // was done); nothing when that figure was reported last.
    void finish(int done)
    {
        if (m_progress && done != m_reported)
            m_progress(done, m_total);
    }

private:
    Progress m_progress;
    int m_total;
    int m_step;
    int m_reported = -1; // nothing reported yet
};
