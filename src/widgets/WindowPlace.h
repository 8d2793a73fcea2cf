// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QScreen;
class QWidget;

// Moves the top-level window, at its present size, to the middle of the free area of screen
// (the primary screen when none is given). The window manager's frame counts once the window
// has one, so the whole window is centred, not only its inside. Without any screen the window
// stays where it is.
void centerOnScreen(QWidget& window, const QScreen* screen = nullptr);
