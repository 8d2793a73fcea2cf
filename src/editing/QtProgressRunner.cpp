// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtProgressRunner.h"

#include <QCoreApplication>
#include <QProgressDialog>

#include <algorithm>

QtProgressRunner::QtProgressRunner(QWidget* parent, int minimumDurationMs)
    : m_parent(parent)
    , m_minimumDuration(std::max(0, minimumDurationMs))
{ }

void QtProgressRunner::setParent(QWidget* parent)
{
    m_parent = parent;
}

void QtProgressRunner::run(const QString& caption, bool canCancel, const std::function<void(const Progress&)>& work)
{
    QProgressDialog dialog(caption, QString(), 0, 0, m_parent);
    dialog.setWindowTitle(QCoreApplication::translate("QtProgressRunner", "Tumbalo"));
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAutoClose(false);
    dialog.setAutoReset(false);
    if (canCancel) {
        dialog.setCancelButtonText(QCoreApplication::translate("QtProgressRunner", "Cancel"));
        dialog.setMinimumDuration(m_minimumDuration);
        // The dialog shows itself from the first report that comes after the minimum duration.
        dialog.setValue(0);
    } else {
        // Nothing reports steps, so the dialog has to be on screen before the work blocks the
        // window: a busy bar, painted now.
        dialog.setCancelButton(nullptr);
        dialog.setMinimumDuration(0);
        dialog.show();
        dialog.repaint();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    const Progress progress = [&dialog, canCancel](int done, int total) {
        if (total > 0 && dialog.maximum() != total)
            dialog.setMaximum(total);
        // A modal dialog processes events here, so the cancel button can be pressed.
        dialog.setValue(std::clamp(done, 0, std::max(total, 0)));
        return !(canCancel && dialog.wasCanceled());
    };
    work(progress);
}
