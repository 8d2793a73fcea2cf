// SPDX-License-Identifier: GPL-3.0-or-later
// The real progress dialog: shown over the work, cancelled by its button, and a busy dialog
// without a button for work that cannot stop.

#include "QtProgressRunner.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// Takes the first progress dialog under parent, and only while it is visible, so a dialog that was
// merely hidden after the work counts as gone.
QProgressDialog* shownDialog(QWidget& parent)
{
    QProgressDialog* dialog = parent.findChild<QProgressDialog*>();
    return dialog && dialog->isVisible() ? dialog : nullptr;
}

TEST(ProgressRunnerTest, CancelButtonStopsTheWorkBeforeItsNextEntry)
{
    QWidget parent;
    parent.show();
    QtProgressRunner runner(&parent, 0);
    int done = 0;
    QString caption;
    runner.run(QStringLiteral("Appending entries..."), true, [&](const Progress& progress) {
        for (int entry = 0; entry < 100; ++entry) {
            // The callback's answer is checked before each entry: once the dialog's button is
            // clicked, the next call returns false and the loop stops.
            if (!progress(entry, 100))
                break;
            ++done;
            if (entry == 10) {
                QProgressDialog* dialog = shownDialog(parent);
                ASSERT_NE(dialog, nullptr);
                caption = dialog->labelText();
                EXPECT_EQ(dialog->maximum(), 100);
                EXPECT_TRUE(dialog->isModal());
                // The dialog's only push button is its cancel button; clicking it at entry 10
                // leaves entries 0 through 10 done.
                dialog->findChild<QPushButton*>()->click();
            }
        }
    });
    // 11 is entries 0 to 10; the call for entry 11 already sees the cancel.
    EXPECT_EQ(done, 11);
    EXPECT_EQ(caption, "Appending entries...");
    EXPECT_EQ(shownDialog(parent), nullptr);
}

TEST(ProgressRunnerTest, WorkThatCannotStopShowsABusyDialogWithoutButton)
{
    QWidget parent;
    parent.show();
    // 400 instead of 0 as the second argument; the check inside the work shows the dialog is up
    // regardless.
    QtProgressRunner runner(&parent, 400);
    bool shown = false;
    bool hasButton = true;
    bool answer = false;
    runner.run(QStringLiteral("Saving..."), false, [&](const Progress& progress) {
        // The dialog is on screen before the work starts, whatever the minimum duration.
        QProgressDialog* dialog = shownDialog(parent);
        shown = dialog != nullptr;
        // A button that exists but is hidden counts as no button.
        hasButton = dialog && dialog->findChild<QPushButton*>() && dialog->findChild<QPushButton*>()->isVisible();
        // Work that cannot stop is never told to stop, so the answer stays true.
        answer = progress(1, 2);
    });
    EXPECT_TRUE(shown);
    EXPECT_FALSE(hasButton);
    EXPECT_TRUE(answer);
    EXPECT_EQ(shownDialog(parent), nullptr);
}

TEST(ProgressRunnerTest, ErrorsOfTheWorkReachTheCallerAndTheDialogGoes)
{
    QWidget parent;
    parent.show();
    QtProgressRunner runner(&parent, 0);
    // The work's exception passes out of run unchanged, and the dialog must still be closed
    // afterwards.
    EXPECT_THROW(runner.run(QStringLiteral("Exporting..."), true,
                     [](const Progress& progress) {
                         progress(0, 5);
                         throw std::runtime_error("disk full");
                     }),
        std::runtime_error);
    EXPECT_EQ(shownDialog(parent), nullptr);
}

} // namespace
