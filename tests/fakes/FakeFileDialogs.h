// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileDialogs.h"

#include <QList>
#include <QString>

#include <deque>

// Answers file dialogs from queues the test fills (the empty text, a cancel, when a queue is
// empty) and records what each dialog was asked with.
class FakeFileDialogs final : public FileDialogs
{
public:
    struct Asked
    {
        QString kind; // "save", "open" or "folder"
        QString filter;
        QString defaultExt;
        QString initialFolder;
        QString proposedName;
    };

    QString getSaveFileName(const QString& filter, const QString& defaultExt, const QString& initialFolder,
        const QString& proposedName) override
    {
        calls.append({ QStringLiteral("save"), filter, defaultExt, initialFolder, proposedName });
        return next(saveAnswers);
    }
    QString getOpenFileName(const QString& filter, const QString& initialFolder) override
    {
        calls.append({ QStringLiteral("open"), filter, {}, initialFolder, {} });
        return next(openAnswers);
    }
    QString getExistingFolder(const QString& initialFolder) override
    {
        calls.append({ QStringLiteral("folder"), {}, {}, initialFolder, {} });
        return next(folderAnswers);
    }

    std::deque<QString> saveAnswers;
    std::deque<QString> openAnswers;
    std::deque<QString> folderAnswers;
    QList<Asked> calls;

private:
    static QString next(std::deque<QString>& answers)
    {
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};
