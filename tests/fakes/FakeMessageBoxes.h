// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "MessageBoxes.h"

#include <QList>
#include <QString>

#include <deque>
#include <functional>

// Records every message box and answers confirmations from a queue the test fills
// (Yes when the queue is empty).
class FakeMessageBoxes final : public MessageBoxes
{
public:
    enum class Kind { Error, Warning, Information, Confirm };

    struct Shown
    {
        Kind type;
        QString text;
        QString caption;
    };

    void showError(const QString& text, const QString& caption = {}) override { record(Kind::Error, text, caption); }
    void showWarning(const QString& text, const QString& caption = {}) override
    {
        record(Kind::Warning, text, caption);
    }
    void showInformation(const QString& text, const QString& caption = {}) override
    {
        record(Kind::Information, text, caption);
    }
    Answer confirm(const QString& text, const QString& caption = {}) override
    {
        record(Kind::Confirm, text, caption);
        if (answers.empty())
            return Answer::Yes;
        const Answer next = answers.front();
        answers.pop_front();
        return next;
    }

    std::deque<Answer> answers;
    QList<Shown> boxes;
    // Called as each box is shown, e.g. to look at the window behind it.
    std::function<void()> whileShown;

private:
    void record(Kind type, const QString& text, const QString& caption)
    {
        boxes.append({ type, text, caption });
        if (whileShown)
            whileShown();
    }
};
