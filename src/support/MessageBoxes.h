// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

// The message boxes that services and windows show: an error, a warning or an information
// box with one OK button, and a confirmation box with Yes, No and Cancel. The program
// passes the Qt implementation; tests pass a fake that records every box and answers from a
// script. A caption left empty means the program's default caption.
class MessageBoxes
{
public:
    enum class Answer { Yes, No, Cancel };

    virtual ~MessageBoxes() = default;

    virtual void showError(const QString& text, const QString& caption = {}) = 0;
    virtual void showWarning(const QString& text, const QString& caption = {}) = 0;
    virtual void showInformation(const QString& text, const QString& caption = {}) = 0;
    virtual Answer confirm(const QString& text, const QString& caption = {}) = 0;
};
