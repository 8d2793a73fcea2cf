// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtMessageBoxes.h"

#include <QApplication>
#include <QMessageBox>

namespace {

// An empty caption takes the application's display name, which Qt falls back to the application
// name for when none is set.
QString captionOr(const QString& caption)
{
    return caption.isEmpty() ? QApplication::applicationDisplayName() : caption;
}

// Over the window the adult works in: a modal window (the editor, the audio clip window) when
// one is up, else the given parent.
QWidget* boxParent(QWidget* parent)
{
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    // m_parent is a QPointer, so a parent already destroyed yields null here and the box shows
    // without a parent.
    return parent;
}

} // namespace

QtMessageBoxes::QtMessageBoxes(QWidget* parent)
    : m_parent(parent)
{ }

void QtMessageBoxes::setParent(QWidget* parent)
{
    m_parent = parent;
}

void QtMessageBoxes::showError(const QString& text, const QString& caption)
{
    QMessageBox::critical(boxParent(m_parent), captionOr(caption), text);
}

void QtMessageBoxes::showWarning(const QString& text, const QString& caption)
{
    QMessageBox::warning(boxParent(m_parent), captionOr(caption), text);
}

void QtMessageBoxes::showInformation(const QString& text, const QString& caption)
{
    QMessageBox::information(boxParent(m_parent), captionOr(caption), text);
}

MessageBoxes::Answer QtMessageBoxes::confirm(const QString& text, const QString& caption)
{
    // Yes is the default button, so Enter answers Yes.
    const auto button = QMessageBox::question(boxParent(m_parent), captionOr(caption), text,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes);
    switch (button) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Cancel and any other result, such as a box closed without choosing a button, both count as
    // Cancel, so only an explicit Yes or No goes on.
    default:
        return Answer::Cancel;
    }
}
