// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// QAbstractItemModelTester reports through Qt's warning channel; a test installs
// collectTesterMessages as the message handler and checks testerComplaints() stays empty.

#include <QMessageLogContext>
#include <QString>
#include <QStringList>

inline QStringList& testerComplaints()
{
    static QStringList complaints;
    return complaints;
}

inline void collectTesterMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        testerComplaints() << QStringLiteral("%1: %2").arg(QString::fromUtf8(context.category), message);
}
