// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <functional>
#include <memory>

class MessageBoxes;

// Appends plain lines (no time stamp, no level) to a log file, opening and closing the file for
// every line so it can be read or removed while the program runs and every written line is on
// disk. A name that cannot serve as the log file is reported once, as a warning through the
// message boxes the handler was given; logging is then off and writeLine writes nothing.
class LogHandler
{
public:
    // boxes shows the failure of setFileName; it must outlive the calls to setFileName. With
    // nullptr the failure only switches logging off.
    explicit LogHandler(MessageBoxes* boxes = nullptr);

    // Binds the handler to the log file name: checks the name and creates its folder (see
    // checkFileName). The file itself is not touched. Nothing happens when name equals the
    // current fileName.
    void setFileName(const QString& name);

    // Appends text and CR LF to the log file in UTF-8, creating the file when missing; nothing
    // when no file is set. Fails with an Error "Unable to write to <file>" when the file cannot
    // be opened or written.
    void writeLine(const QString& text);

    // Calls operation with argument. label only names the call for the reader of the call site;
    // nothing is logged, and errors of operation pass through unchanged.
    void run(const QString& argument, const QString& label, const std::function<void(const QString&)>& operation);

    // The log file's full path; empty while no usable name is set.
    const QString& fileName() const { return m_fileName; }

private:
    MessageBoxes* m_boxes;
    QString m_fileName;
};

// The program-wide log handler. Until the play window installs its own with replaceLogHandler,
// this is a handler without a file, whose writeLine writes nothing.
LogHandler& logHandler();

// Puts handler in place of the program-wide log handler and returns the previous one (nullptr
// when nothing had asked for one yet).
std::unique_ptr<LogHandler> replaceLogHandler(std::unique_ptr<LogHandler> handler);
