// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <stdexcept>

// A failure that reaches the user as a message: the text is what the user reads. Raised by
// services and shown by windows; the what() text is the same message in UTF-8.
class Error : public std::runtime_error
{
public:
    explicit Error(const QString& text);

    QString text() const;
};

// A programming error or a broken precondition. The message names the source file and
// line where it was raised, after the text. It is no Error on purpose: code that catches the
// failures a user can meet (catch (const Error&)) must not swallow a fault of the program.
class AssertionError : public std::logic_error
{
public:
    AssertionError(const QString& text, const char* file, int line);

    QString text() const;
};

// Raises an AssertionError naming this source file and line when Condition is false.
#define TUMBALO_ASSERT(Condition, Text)                                                                                \
    do {                                                                                                               \
        if (!(Condition))                                                                                              \
            throw AssertionError((Text), __FILE__, __LINE__);                                                          \
    } while (false)

// The text of any exception, for message boxes and standard error.
QString errorText(const std::exception& e);
