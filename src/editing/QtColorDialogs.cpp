// SPDX-License-Identifier: GPL-3.0-or-later
#include "QtColorDialogs.h"

#include <QColorDialog>

QtColorDialogs::QtColorDialogs(QWidget* parent)
    : m_parent(parent)
{ }

void QtColorDialogs::setParent(QWidget* parent)
{
    m_parent = parent;
}

std::optional<QColor> QtColorDialogs::getColor(const QColor& initial)
{
    // An invalid initial colour opens the dialog on white; a cancelled dialog returns an invalid
    // colour, which becomes nullopt.
    const QColor chosen = QColorDialog::getColor(initial.isValid() ? initial : QColor(Qt::white), m_parent);
    if (!chosen.isValid())
        return std::nullopt;
    return chosen;
}
