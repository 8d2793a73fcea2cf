// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QScreen>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class KeyboardLock;

// A borderless full-screen surface over one monitor that is not the play window's, in the
// entry's background colour, so that a child who moves the pointer there still plays: keys go
// to the play window as if pressed there (ForwardKeys), and presses and the wheel are
// reported as clicked and wheelTurned, which the play window takes as it takes them on its
// word. Nothing under it (the desktop, another program's window) gets the click.
class ScreenCover final : public QWidget
{
    Q_OBJECT

public:
    ScreenCover(QScreen* screen, QWidget* forwardKeys);

    QScreen* coveredScreen() const { return m_screen; }
    // Puts the surface over its monitor's whole area; without a window manager nobody else
    // does (a full-screen window would stay at 640 x 480).
    void fitScreen();
    void setColor(const QColor& color);

signals:
    void clicked(Qt::MouseButton button);
    void wheelTurned(int delta);

protected:
    bool event(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QPointer<QScreen> m_screen;
    QPointer<QWidget> m_forwardKeys;
};

// Every monitor belongs to the program while the play window is full screen: the play window
// covers its own monitor and a ScreenCover each other one. update() decides from the play
// window's state (Wanted says whether it is full screen; shown and not minimised are checked
// here), and is run again whenever a monitor comes or goes, the play window moves to another
// monitor, or it is shown, hidden or minimised. A monitor that shares area with the play
// window's (a mirrored one) needs no cover.
//
// Each cover is handed to the keyboard lock while it exists, so the lock holds whichever of the
// program's surfaces has the focus. The covers are windows of their own without a parent
// (a window with one is a dialog to the desktop, placed and stacked as such), owned here;
// none keeps the program running once the play window has closed.
class ScreenCovers final : public QObject
{
    Q_OBJECT

public:
    // playWindow is watched and must outlive this; lock may be null.
    ScreenCovers(QWidget* playWindow, KeyboardLock* lock, std::function<bool()> wanted);
    ~ScreenCovers() override;

    // Covers the other monitors, or lets them go, as the play window's state asks.
    void update();
    // The colour of every cover, now and later.
    void setColor(const QColor& color);
    std::vector<ScreenCover*> covers() const;

signals:
    void clicked(Qt::MouseButton button);
    void wheelTurned(int delta);
    // The play window is on another monitor now (its own was unplugged, or it was moved).
    void playScreenChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool covering() const;
    void release(ScreenCover* cover);
    void releaseAll();
    void screenRemoved(QScreen* screen);
    // The play window's own window handle, once it has one, tells when it changes monitor.
    void watchHandle();

    QWidget* m_playWindow;
    KeyboardLock* m_lock;
    std::function<bool()> m_wanted;
    QColor m_color = Qt::black;
    std::vector<std::unique_ptr<ScreenCover>> m_covers;
    bool m_handleWatched = false;
};
