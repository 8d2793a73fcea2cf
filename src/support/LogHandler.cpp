// SPDX-License-Identifier: GPL-3.0-or-later
#include "LogHandler.h"

#include "Error.h"
#include "MessageBoxes.h"
#include "PathUtils.h"

#include <QCoreApplication>
#include <QFile>

namespace {

std::unique_ptr<LogHandler>& installedHandler()
{
    static std::unique_ptr<LogHandler> handler;
    return handler;
}

} // namespace

LogHandler::LogHandler(MessageBoxes* boxes)
    : m_boxes(boxes)
{ }

void LogHandler::setFileName(const QString& name)
{
    if (name == m_fileName)
        return;
    try {
        checkFileName(name);
        m_fileName = expandFileName(name);
    } catch (const Error& failure) {
        m_fileName.clear();
        if (m_boxes)
            m_boxes->showWarning(failure.text());
    }
}

void LogHandler::writeLine(const QString& text)
{
    if (m_fileName.trimmed().isEmpty())
        return;
    // One write of the whole line, so copies sharing the file never interleave inside a line.
    const QByteArray line = text.toUtf8() + "\r\n";
    QFile file(m_fileName);
    // The log names a child's words: made for its owner alone, and closed to others when an
    // earlier version left it open.
    constexpr QFile::Permissions OwnerOnly = QFile::ReadOwner | QFile::WriteOwner;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, OwnerOnly) || file.write(line) != line.size()
        || !file.flush())
        throw Error(QCoreApplication::translate("LogHandler", "Unable to write to %1").arg(m_fileName));
    constexpr QFile::Permissions Others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    if (file.permissions() & Others)
        file.setPermissions(file.permissions() & ~Others);
}

void LogHandler::run(
    const QString& argument, const QString& label, const std::function<void(const QString&)>& operation)
{
    Q_UNUSED(label);
    operation(argument);
}

LogHandler& logHandler()
{
    auto& handler = installedHandler();
    if (!handler)
        handler = std::make_unique<LogHandler>();
    return *handler;
}

std::unique_ptr<LogHandler> replaceLogHandler(std::unique_ptr<LogHandler> handler)
{
    std::swap(installedHandler(), handler);
    return handler;
}
