// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ColorDialogs.h"

#include <QPointer>
#include <QWidget>

// The colour chooser on QColorDialog, modal to the given parent window.
class QtColorDialogs final : public ColorDialogs
{
public:
    explicit QtColorDialogs(QWidget* parent = nullptr);

    void setParent(QWidget* parent);

    std::optional<QColor> getColor(const QColor& initial) override;

private:
    QPointer<QWidget> m_parent;
};
