// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

// One installed text-to-speech voice. The name is unique among the installed voices and is
// what the editor shows, stores in the "VoiceName" setting and passes back to selectVoice;
// the description says which language the voice speaks.
struct SpeechVoice
{
    QString name;
    QString description;

    bool operator==(const SpeechVoice&) const = default;
};

// The text-to-speech service the presenter speaks words with. One engine per presenter, used
// from the thread that made it (the user-interface thread). Speaking does not hold that
// thread up: speak() returns at once and the word is heard while the program goes on; the
// engine tells the end of each word through the finished handler. Failures seen at once are
// raised as an Error; failures while speaking reach the finished handler.
class SpeechEngine
{
public:
    // Runs on the engine's thread when the word last given to speak() has been heard to its end
    // (an empty failure) or could not be spoken (failure says why); not for a word cut off by
    // Stop or by the next speak().
    using FinishedHandler = std::function<void(const QString& failure)>;

    virtual ~SpeechEngine() = default;

    // Starts speaking text and returns at once, cutting off a word still being spoken. An
    // empty text plays nothing.
    virtual void speak(const QString& text) = 0;

    // True from speak() until the word's end was told to the finished handler, or it was
    // stopped.
    virtual bool speaking() const = 0;

    // Cuts off the word being spoken, at once.
    virtual void stop() = 0;

    // All installed voices in a stable order, so that positions in the editor's voice list
    // stay valid between two listings. May wait for the engine to have read them.
    virtual QList<SpeechVoice> voices() = 0;

    // Whether Voices answers without waiting. An engine that reads its voices in the
    // background calls known once it has them; otherwise known runs at once.
    virtual bool voicesKnown() const { return true; }
    virtual void whenVoicesKnown(std::function<void()> known) { known(); }

    // The name of the voice the adult chose, or empty while no voice is chosen and the
    // voice follows the text (a Mandarin voice for Chinese text, the default voice for the
    // rest).
    virtual QString currentVoice() const = 0;

    // Makes the named voice speak every later text; an empty name goes back to the voice
    // that follows the text. A name that is not installed raises Error and changes nothing.
    virtual void selectVoice(const QString& name) = 0;

    void setFinishedHandler(FinishedHandler handler) { m_finished = std::move(handler); }

protected:
    void notifyFinished(const QString& failure)
    {
        if (m_finished)
            m_finished(failure);
    }

private:
    FinishedHandler m_finished;
};
