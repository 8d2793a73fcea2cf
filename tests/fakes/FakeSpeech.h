// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Error.h"
#include "SpeechEngine.h"

#include <QStringList>

#include <functional>

// A speech engine that speaks nothing: it keeps each text it was asked to speak together
// with the voice chosen at that moment, lists a small fixed set of voices, and can be told
// to fail. onSpeak runs inside speak(), so a test can move a fake clock by the time the
// speech would take. A word ends inside speak() (the finished handler runs before speak()
// returns) unless lasting is set: then it is being spoken until the test calls finish(), as
// a real word goes on while the window runs.
class FakeSpeech final : public SpeechEngine
{
public:
    void speak(const QString& text) override
    {
        if (failSpeak)
            throw Error(QStringLiteral("The speech engine failed to speak \"%1\".").arg(text));
        spoken.append(text);
        spokenVoices.append(voice);
        m_speaking = true;
        if (onSpeak)
            onSpeak(text);
        if (!lasting)
            finish();
    }

    bool speaking() const override { return m_speaking; }

    void stop() override
    {
        if (m_speaking)
            ++stopped;
        m_speaking = false;
    }

    // The word being spoken has been heard to its end (or failed, with failure).
    void finish(const QString& failure = {})
    {
        if (!m_speaking)
            return;
        m_speaking = false;
        notifyFinished(failure);
    }

    QList<SpeechVoice> voices() override
    {
        if (failVoices)
            throw Error(QStringLiteral("The voices cannot be listed."));
        return installed;
    }

    QString currentVoice() const override { return voice; }

    // Like the real engine: names match without regard to letter case, an empty name goes
    // back to the automatic voice, an unknown name raises and changes nothing.
    void selectVoice(const QString& name) override
    {
        if (name.isEmpty()) {
            voice.clear();
            return;
        }
        for (const SpeechVoice& candidate : installed) {
            if (candidate.name.compare(name, Qt::CaseInsensitive) == 0) {
                voice = candidate.name;
                return;
            }
        }
        throw Error(QStringLiteral("The voice \"%1\" is not installed.").arg(name));
    }

    QList<SpeechVoice> installed {
        { QStringLiteral("Chinese (Mandarin, latin as Pinyin)"), QStringLiteral("cmn-latn-pinyin") },
        { QStringLiteral("English (America)"), QStringLiteral("en-us") },
        { QStringLiteral("English (Great Britain)"), QStringLiteral("en-gb") },
    };
    QString voice; // the chosen voice's name; empty: the voice follows the text
    QStringList spoken;
    QStringList spokenVoices; // Voice at the time of each entry of Spoken
    bool failSpeak = false;
    bool failVoices = false;
    bool lasting = false;
    int stopped = 0; // words cut off by Stop
    std::function<void(const QString&)> onSpeak;

private:
    bool m_speaking = false;
};
