// SPDX-License-Identifier: GPL-3.0-or-later
#include "uWindowPlace.h"

#include <QGuiApplication>
#include <QScreen>
#include <QStyle>
#include <QWidget>

void CenterOnScreen(QWidget& Window, const QScreen* Screen)
{
    if (!Screen)
        Screen = QGuiApplication::primaryScreen();
    if (!Screen)
        return;
    // Before the window is shown its frame is not known yet and the frame is its own size.
    const QSize Outer = Window.frameGeometry().size();
    Window.move(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, Outer, Screen->availableGeometry()).topLeft());
}
