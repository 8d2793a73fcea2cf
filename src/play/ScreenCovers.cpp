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

ScreenCover::ScreenCover(QScreen* Screen, QWidget* ForwardKeys)
    : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint)
    , FScreen(Screen)
    , FForwardKeys(ForwardKeys)
{
    setObjectName(QStringLiteral("ScreenCover"));
    setWindowTitle(QStringLiteral("Tumbalo"));
    // The play window ends the program; a cover never keeps it running.
    setAttribute(Qt::WA_QuitOnClose, false);
    setAutoFillBackground(true);
    setFocusPolicy(Qt::StrongFocus);
    if (Screen)
        connect(Screen, &QScreen::geometryChanged, this, [this] {
            if (isVisible())
                FitScreen();
        });
}

void ScreenCover::FitScreen()
{
    if (!FScreen)
        return;
    const QRect Area = FScreen->geometry();
    setScreen(FScreen);
    setGeometry(Area);
    setWindowState(Qt::WindowFullScreen);
    if (!isVisible()) {
        show();
        setGeometry(Area); // a window manager may have moved it on mapping
    }
}

void ScreenCover::SetColor(const QColor& Color)
{
    QPalette Colors = palette();
    if (Colors.color(QPalette::Window) == Color)
        return;
    Colors.setColor(QPalette::Window, Color);
    setPalette(Colors);
}

bool ScreenCover::event(QEvent* Event)
{
    // Every key goes to the play window, Tab included, with the moment it went down: a key
    // here is a key there.
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
        if (FForwardKeys) {
            std::unique_ptr<QEvent> Copy(Event->clone());
            QCoreApplication::sendEvent(FForwardKeys, Copy.get());
        }
        Event->accept();
        return true;
    default:
        return QWidget::event(Event);
    }
}

void ScreenCover::mousePressEvent(QMouseEvent* Event)
{
    Event->accept();
    emit Clicked(Event->button());
}

void ScreenCover::mouseDoubleClickEvent(QMouseEvent* Event)
{
    // The second press of a double click is a click of its own for a toddler.
    Event->accept();
    emit Clicked(Event->button());
}

void ScreenCover::wheelEvent(QWheelEvent* Event)
{
    Event->accept();
    emit WheelTurned(Event->angleDelta().y());
}

// --- ScreenCovers ----------------------------------------------------------------------------

ScreenCovers::ScreenCovers(QWidget* PlayWindow, KeyboardLock* Lock, std::function<bool()> Wanted)
    : FPlayWindow(PlayWindow)
    , FLock(Lock)
    , FWanted(std::move(Wanted))
{
    FPlayWindow->installEventFilter(this);
    connect(qGuiApp, &QGuiApplication::screenAdded, this, &ScreenCovers::Update);
    connect(qGuiApp, &QGuiApplication::screenRemoved, this, &ScreenCovers::ScreenRemoved);
    WatchHandle();
}

ScreenCovers::~ScreenCovers()
{
    FPlayWindow->removeEventFilter(this);
    ReleaseAll();
}

bool ScreenCovers::Covering() const
{
    return FWanted() && FPlayWindow->isVisible() && !FPlayWindow->isMinimized();
}

void ScreenCovers::Update()
{
    if (!Covering()) {
        ReleaseAll();
        return;
    }
    WatchHandle();
    const QScreen* Own = FPlayWindow->screen();
    const QRect OwnArea = Own ? Own->geometry() : QRect();
    const auto NeedsCover
        = [&](const QScreen* Screen) { return Screen && Screen != Own && !Screen->geometry().intersects(OwnArea); };
    // Covers of monitors gone, or of the monitor the play window moved to.
    for (std::size_t I = FCovers.size(); I-- > 0;)
        if (!NeedsCover(FCovers[I]->CoveredScreen()))
            Release(FCovers[I].get());
    for (QScreen* Screen : QGuiApplication::screens()) {
        if (!NeedsCover(Screen))
            continue;
        const auto Found = std::find_if(FCovers.begin(), FCovers.end(),
            [Screen](const std::unique_ptr<ScreenCover>& Cover) { return Cover->CoveredScreen() == Screen; });
        if (Found != FCovers.end()) {
            (*Found)->FitScreen();
            continue;
        }
        auto Cover = std::make_unique<ScreenCover>(Screen, FPlayWindow);
        Cover->SetColor(FColor);
        connect(Cover.get(), &ScreenCover::Clicked, this, &ScreenCovers::Clicked);
        connect(Cover.get(), &ScreenCover::WheelTurned, this, &ScreenCovers::WheelTurned);
        if (FLock)
            FLock->AddCover(Cover.get());
        Cover->FitScreen();
        FCovers.push_back(std::move(Cover));
    }
}

void ScreenCovers::SetColor(const QColor& Color)
{
    FColor = Color;
    for (const std::unique_ptr<ScreenCover>& Cover : FCovers)
        Cover->SetColor(Color);
}

std::vector<ScreenCover*> ScreenCovers::Covers() const
{
    std::vector<ScreenCover*> Result;
    for (const std::unique_ptr<ScreenCover>& Cover : FCovers)
        Result.push_back(Cover.get());
    return Result;
}

void ScreenCovers::Release(ScreenCover* Cover)
{
    const auto Found = std::find_if(FCovers.begin(), FCovers.end(),
        [Cover](const std::unique_ptr<ScreenCover>& Held) { return Held.get() == Cover; });
    if (Found == FCovers.end())
        return;
    std::unique_ptr<ScreenCover> Going = std::move(*Found);
    FCovers.erase(Found);
    if (FLock)
        FLock->RemoveCover(Going.get());
    Going->hide();
}

void ScreenCovers::ReleaseAll()
{
    while (!FCovers.empty())
        Release(FCovers.back().get());
}

void ScreenCovers::ScreenRemoved(QScreen* Screen)
{
    // Now, before Qt moves the windows of that monitor to another one, where this cover would
    // lie over the play window.
    for (std::size_t I = FCovers.size(); I-- > 0;)
        if (FCovers[I]->CoveredScreen() == Screen)
            Release(FCovers[I].get());
    // The play window may be the one that moves: afterwards.
    QTimer::singleShot(0, this, &ScreenCovers::Update);
}

void ScreenCovers::WatchHandle()
{
    if (FHandleWatched || !FPlayWindow->windowHandle())
        return;
    FHandleWatched = true;
    connect(FPlayWindow->windowHandle(), &QWindow::screenChanged, this, [this] {
        emit PlayScreenChanged();
        Update();
    });
}

bool ScreenCovers::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched == FPlayWindow) {
        switch (Event->type()) {
        case QEvent::Hide:
            // At once: the program ends when its last window closes.
            ReleaseAll();
            break;
        case QEvent::Show:
        case QEvent::WindowStateChange:
            // When the window's state has settled.
            QTimer::singleShot(0, this, &ScreenCovers::Update);
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(Watched, Event);
}
