// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ProgressRunner.h"

#include <QPointer>
#include <QWidget>

// The progress of a long operation in a modal QProgressDialog over the given parent window.
// The dialog appears once the operation has run for MinimumDurationMs (at once for work that
// cannot be cancelled, which reports no steps), so short operations do not flash a window.
// Reports repaint the dialog and let the cancel button be pressed; the adult cannot reach any
// other window meanwhile.
class QtProgressRunner final : public ProgressRunner
{
public:
    explicit QtProgressRunner(QWidget* parent = nullptr, int minimumDurationMs = 400);

    void setParent(QWidget* parent);

    void run(const QString& caption, bool canCancel, const std::function<void(const Progress&)>& work) override;

private:
    QPointer<QWidget> m_parent;
    int m_minimumDuration;
};
