// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtFileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

namespace {

QString startFolder(const QString& initialFolder)
{
    return initialFolder.isEmpty() ? QDir::homePath() : initialFolder;
}

// Over the window the adult works in: a modal window (the editor, the audio clip window) when
// one is up, else the given parent.
QWidget* dialogParent(QWidget* parent)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    return parent;
}

// The one chosen file of a finished dialog, or the empty text when it was cancelled.
QString chosenFile(QFileDialog& dialog)
{
    if (dialog.exec() != QDialog::Accepted)
        return {};
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

} // namespace

QtFileDialogs::QtFileDialogs(QWidget* parent)
    : m_parent(parent)
{ }

void QtFileDialogs::setParent(QWidget* parent)
{
    m_parent = parent;
}

QStringList QtFileDialogs::nameFilters(const QString& filter)
{
    QStringList result;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            pattern = pattern.trimmed();
        const QString bracketed = QLatin1Char('(') + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
        // Qt reads the patterns from the last brackets of a filter, so a description that
        // already shows them in brackets needs a blank before them and no second pair.
        QString compact = description;
        compact.remove(QLatin1Char(' '));
        QString compactBracketed = bracketed;
        compactBracketed.remove(QLatin1Char(' '));
        const QString patternsInDescription = QLatin1Char('(') + patterns.join(QLatin1Char(';')) + QLatin1Char(')');
        if (compact.endsWith(compactBracketed) || compact.endsWith(patternsInDescription)) {
            QString name = description.left(description.lastIndexOf(QLatin1Char('('))).trimmed();
            result.append((name.isEmpty() ? QString() : name + QLatin1Char(' ')) + bracketed);
        } else {
            result.append((description.isEmpty() ? QString() : description + QLatin1Char(' ')) + bracketed);
        }
    }
    return result;
}

QString QtFileDialogs::getSaveFileName(
    const QString& filter, const QString& defaultExt, const QString& initialFolder, const QString& proposedName)
{
    QFileDialog dialog(dialogParent(m_parent), QString(), startFolder(initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    dialog.setNameFilters(nameFilters(filter));
    dialog.setDefaultSuffix(defaultExt);
    if (!proposedName.isEmpty())
        dialog.selectFile(QFileInfo(proposedName).fileName());
    return chosenFile(dialog);
}

QString QtFileDialogs::getOpenFileName(const QString& filter, const QString& initialFolder)
{
    QFileDialog dialog(dialogParent(m_parent), QString(), startFolder(initialFolder));
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    // A typed name of a file that does not exist is taken too: opening it starts a new list
    // under that name, and a clip from it fails with the file's own error.
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(nameFilters(filter));
    return chosenFile(dialog);
}

QString QtFileDialogs::getExistingFolder(const QString& initialFolder)
{
    return QFileDialog::getExistingDirectory(dialogParent(m_parent), QString(), startFolder(initialFolder));
}
