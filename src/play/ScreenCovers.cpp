// SPDX-License-Identifier: GPL-3.0-or-later
#include "ScreenCovers.h"

#include "KeyboardLock.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>

#include <algorithm>

// --- ScreenCover -----------------------------------------------------------------------------

ScreenCover::ScreenCover(QScreen* screen, QWidget* forwardKeys)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , m_screen(screen)
    , m_forwardKeys(forwardKeys)
{
    setObjectName(QStringLiteral("ScreenCover"));
    setWindowTitle(QStringLiteral("Tumbalo"));
    // The play window ends the program; a cover never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    if (screen)
        connect(screen, &QScreen::geometryChanged, this, [this] {
            if (isVisible())
                fitScreen();
        });
}

void ScreenCover::fitScreen()
{
    if (!m_screen)
        return;
    const QRect area = m_screen->geometry();
    setScreen(m_screen);
    setGeometry(area);
    setWindowState(Qt::WindowFullScreen);
    if (!isVisible()) {
        show();
        setGeometry(area); // a window manager may have moved it on mapping
    }
}

void ScreenCover::setColor(const QColor& color)
{
    QPalette colors = palette();
    if (colors.color(QPalette::Window) == color)
        return;
    colors.setColor(QPalette::Window, color);
    setPalette(colors);
}

bool ScreenCover::event(QEvent* event)
{
    // Every key goes to the play window, Tab included, with the moment it went down: a key
    // here is a key there.
    switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (m_forwardKeys) {
            std::unique_ptr<QEvent> copy(event->clone());
            QCoreApplication::sendEvent(m_forwardKeys, copy.get());
        }
        event->accept();
        return true;
    default:
        return QWidget::event(event);
    }
}

void ScreenCover::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    emit clicked(event->button());
}

void ScreenCover::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double click is a click of its own for a toddler.
    event->accept();
    emit clicked(event->button());
}

void ScreenCover::wheelEvent(QWheelEvent* event)
{
    event->accept();
    emit wheelTurned(event->angleDelta().y());
}

// --- ScreenCovers ----------------------------------------------------------------------------

ScreenCovers::ScreenCovers(QWidget* playWindow, KeyboardLock* lock, std::function<bool()> wanted)
    : m_playWindow(playWindow)
    , m_lock(lock)
    , m_wanted(std::move(wanted))
{
    m_playWindow->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ScreenCovers::update);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenCovers::screenRemoved);
    watchHandle();
}

ScreenCovers::~ScreenCovers()
{
    m_playWindow->removeEventFilter(this);
    releaseAll();
}

bool ScreenCovers::covering() const
{
    return m_wanted() && m_playWindow->isVisible() && !m_playWindow->isMinimized();
}

void ScreenCovers::update()
{
    if (!covering()) {
        releaseAll();
        return;
    }
    watchHandle();
    const QScreen* own = m_playWindow->screen();
    const QRect ownArea = own ? own->geometry() : QRect();
    const auto needsCover
        = [&](const QScreen* screen) { return screen && screen != own && !screen->geometry().intersects(ownArea); };
    // Covers of monitors gone, or of the monitor the play window moved to.
    for (std::size_t i = m_covers.size(); i-- > 0;)
        if (!needsCover(m_covers[i]->coveredScreen()))
            release(m_covers[i].get());
    for (QScreen* screen : QGuiApplication::screens()) {
        if (!needsCover(screen))
            continue;
        const auto found = std::find_if(m_covers.begin(), m_covers.end(),
            [screen](const std::unique_ptr<ScreenCover>& cover) { return cover->coveredScreen() == screen; });
        if (found != m_covers.end()) {
            (*found)->fitScreen();
            continue;
        }
        auto cover = std::make_unique<ScreenCover>(screen, m_playWindow);
        cover->setColor(m_color);
        connect(cover.get(), &ScreenCover::clicked, this, &ScreenCovers::clicked);
        connect(cover.get(), &ScreenCover::wheelTurned, this, &ScreenCovers::wheelTurned);
        if (m_lock)
            m_lock->addCover(cover.get());
        cover->fitScreen();
        m_covers.push_back(std::move(cover));
    }
}

void ScreenCovers::setColor(const QColor& color)
{
    m_color = color;
    for (const std::unique_ptr<ScreenCover>& cover : m_covers)
        cover->setColor(color);
}

std::vector<ScreenCover*> ScreenCovers::covers() const
{
    std::vector<ScreenCover*> result;
    for (const std::unique_ptr<ScreenCover>& cover : m_covers)
        result.push_back(cover.get());
    return result;
}

void ScreenCovers::release(ScreenCover* cover)
{
    const auto found = std::find_if(m_covers.begin(), m_covers.end(),
        [cover](const std::unique_ptr<ScreenCover>& held) { return held.get() == cover; });
    if (found == m_covers.end())
        return;
    std::unique_ptr<ScreenCover> going = std::move(*found);
    m_covers.erase(found);
    if (m_lock)
        m_lock->removeCover(going.get());
    going->hide();
}

void ScreenCovers::releaseAll()
{
    while (!m_covers.empty())
        release(m_covers.back().get());
}

void ScreenCovers::screenRemoved(QScreen* screen)
{
    // Now, before Qt moves the windows of that monitor to another one, where this cover would
    // lie over the play window.
    for (std::size_t i = m_covers.size(); i-- > 0;)
        if (m_covers[i]->coveredScreen() == screen)
            release(m_covers[i].get());
    // The play window may be the one that moves: afterwards.
    QTimer::singleShot(0, this, &ScreenCovers::update);
}

void ScreenCovers::watchHandle()
{
    if (m_handleWatched || !m_playWindow->windowHandle())
        return;
    m_handleWatched = true;
    connect(m_playWindow->windowHandle(), &QWindow::screenChanged, this, [this] {
        emit playScreenChanged();
        update();
    });
}

bool ScreenCovers::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_playWindow) {
        switch (event->type()) {
        case QEvent::Hide:
            // At once: the program ends when its last window closes.
            releaseAll();
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            // When the window's state has settled.
            QTimer::singleShot(0, this, &ScreenCovers::update);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}
