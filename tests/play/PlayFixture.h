// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The open list's windows on fakes, as the program makes them: the fake clock drives the key guard and the presenter's
// speech guard, the fake speech engine records what was spoken, the lock records its calls. Entries are added straight
// to the window's word list; showFirst makes the first one current.

#include "FakeKeyboardLock.h"
#include "FakeListWindows.h"
#include "PlayWindow.h"
#include "TestHome.h"
#include "WordList.h"
#include "WordPresenter.h"

#include <QApplication>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

class PlayFixture : public ::testing::Test, protected FakeServices
{
protected:
    void SetUp() override { makeWindows(); }

    // shown: as most tests want it; the start's own order is tested without.
    void makeWindows(bool shown = true)
    {
        m_windows = makeFakeListWindows(*this, &m_lock);
        m_window = &m_windows->playWindow();
        if (!shown)
            return;
        m_window->resize(640, 480);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window));
    }

    // The list, the presenter and the windows go, as when the program ends.
    void freeWindows()
    {
        m_window = nullptr;
        m_windows.reset();
    }

    WordList& data() { return m_windows->wordList(); }

    // Appends an entry; color is a 0x00BBGGRR value or null.
    void add(const QString& word, const QVariant& color = {}, bool picture = false)
    {
        DataTable& table = data().dataSet();
        table.append();
        table.fieldByName("Word").setAsString(word);
        table.fieldByName("BackColor").setValue(color);
        table.post();
        if (picture) {
            QImage image(64, 48, QImage::Format_RGB32);
            image.fill(Qt::darkGreen);
            data().storePhoto(image);
        }
    }

    void addWords(const QStringList& words)
    {
        for (const QString& word : words)
            add(word);
    }

    // Makes the first entry current and shows it, then lets the speech guard and the key guard
    // run out, so the next key and the next speech both act.
    void showFirst()
    {
        data().dataSet().first();
        QCoreApplication::processEvents();
        m_window->showCurrentEntry();
        speech->spoken.clear();
        speech->spokenVoices.clear();
        quiet();
    }

    // Time passes without keys or speech: both guards are open again.
    void quiet() { clock.advance(1000); }

    void key(int qtKey, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(m_window, Qt::Key(qtKey), modifiers);
    }

    // One key press as the keyboard delivers it with modifiers already held (QTest would press
    // the modifier keys first, and each of those is a key of its own to the window).
    void press(int qtKey, Qt::KeyboardModifiers modifiers)
    {
        QKeyEvent event(QEvent::KeyPress, qtKey, modifiers);
        QApplication::sendEvent(m_window, &event);
    }

    // A button pressed and released on the label, whatever its size.
    void clickLabel(Qt::MouseButton button)
    {
        QLabel* label = m_window->label();
        const QPointF at(1, 1);
        QMouseEvent press(QEvent::MouseButtonPress, at, label->mapToGlobal(at), button, button, Qt::NoModifier);
        QApplication::sendEvent(label, &press);
        QMouseEvent release(
            QEvent::MouseButtonRelease, at, label->mapToGlobal(at), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(label, &release);
    }

    QString shown() const { return m_window->label()->text(); }

    QString status() { return data().dataSet().fieldByName("Status").asString(); }

    TestHome m_home;
    QStringList m_lockCalls;
    FakeKeyboardLock m_lock { &m_lockCalls };
    std::unique_ptr<ListWindows> m_windows;
    PlayWindow* m_window = nullptr; // the main window of the above
};
