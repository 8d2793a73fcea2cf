// SPDX-License-Identifier: GPL-3.0-or-later
#include "Error.h"

#include <QFileInfo>

// The text is kept in std::runtime_error as UTF-8, and text() decodes it back, so non-ASCII
// messages come out unchanged.
Error::Error(const QString& text)
    : std::runtime_error(text.toStdString())
{ }

QString Error::text() const
{
    return QString::fromUtf8(what());
}

AssertionError::AssertionError(const QString& text, const char* file, int line)
    : std::logic_error(QStringLiteral("%1 (%2, line %3)")
                           .arg(text, QFileInfo(QString::fromUtf8(file)).fileName())
                           .arg(line)
                           .toStdString())
{ }

QString AssertionError::text() const
{
    return QString::fromUtf8(what());
}

// Decodes what() as UTF-8, the encoding Error and AssertionError store their texts in.
QString errorText(const std::exception& e)
{
    return QString::fromUtf8(e.what());
}
