// SPDX-License-Identifier: GPL-3.0-or-later
#include "WindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void centerOnScreen(QWidget& window, const QScreen* screen)
{
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Before the window is shown its frame is not known yet and the frame is its own size.
    const QSize outer = window.frameGeometry().size();
    window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, outer, screen->availableGeometry()).topLeft());
}
