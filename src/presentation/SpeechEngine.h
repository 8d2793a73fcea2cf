// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include <functional>

// One installed text-to-speech voice. The name is unique among the installed voices and is
// what the editor shows, stores in the "VoiceName" setting and passes back to SelectVoice;
// the description says which language the voice speaks.
struct SpeechVoice
{
    QString Name;
    QString Description;

    bool operator==(const SpeechVoice&) const = default;
};

// The text-to-speech service the presenter speaks words with. One engine per presenter, used
// from the thread that made it (the user-interface thread). Speaking does not hold that
// thread up: Speak returns at once and the word is heard while the program goes on; the
// engine tells the end of each word through the finished handler. Failures seen at once are
// raised as an Error; failures while speaking reach the finished handler.
class SpeechEngine
{
public:
    // Runs on the engine's thread when the word last given to Speak has been heard to its end
    // (an empty Failure) or could not be spoken (Failure says why); not for a word cut off by
    // Stop or by the next Speak.
    using FinishedHandler = std::function<void(const QString& Failure)>;

    virtual ~SpeechEngine() = default;

    // Starts speaking Text and returns at once, cutting off a word still being spoken. An
    // empty text plays nothing.
    virtual void Speak(const QString& Text) = 0;

    // True from Speak until the word's end was told to the finished handler, or it was
    // stopped.
    virtual bool Speaking() const = 0;

    // Cuts off the word being spoken, at once.
    virtual void Stop() = 0;

    // All installed voices in a stable order, so that positions in the editor's voice list
    // stay valid between two listings. May wait for the engine to have read them.
    virtual QList<SpeechVoice> Voices() = 0;

    // Whether Voices answers without waiting. An engine that reads its voices in the
    // background calls Known once it has them; otherwise Known runs at once.
    virtual bool VoicesKnown() const { return true; }
    virtual void WhenVoicesKnown(std::function<void()> Known) { Known(); }

    // The name of the voice the adult chose, or empty while no voice is chosen and the
    // voice follows the text (a Mandarin voice for Chinese text, the default voice for the
    // rest).
    virtual QString CurrentVoice() const = 0;

    // Makes the named voice speak every later text; an empty name goes back to the voice
    // that follows the text. A name that is not installed raises Error and changes nothing.
    virtual void SelectVoice(const QString& Name) = 0;

    void SetFinishedHandler(FinishedHandler Handler) { FFinished = std::move(Handler); }

protected:
    void NotifyFinished(const QString& Failure)
    {
        if (FFinished)
            FFinished(Failure);
    }

private:
    FinishedHandler FFinished;
};
