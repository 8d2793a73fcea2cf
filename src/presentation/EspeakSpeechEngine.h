// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "PcmPlayer.h"
#include "SpeechEngine.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The text-to-speech engine on libespeak-ng (espeak's synchronous output, 22050 Hz mono
// 16-bit). speak() hands the word to the engine's player thread, which synthesises it and plays
// it on the default sound output while the program goes on; the end of the word reaches the
// finished handler. Without a sound server the finished handler hears of the failure at once.
//
// Starting espeak (it reads its data and, in this version, connects to the sound server) and
// reading its voices take a tenth of a second or more; the engine does both on the player
// thread as soon as it is made, so the window's first frame never waits for them. Voices waits
// for that reading when it is not done yet.
//
// espeak keeps one global state per process; engines share it under one lock and set their
// voice before each synthesis. It is started on first use and stays started until the program
// ends.
class EspeakSpeechEngine final : public SpeechEngine
{
public:
    EspeakSpeechEngine();
    ~EspeakSpeechEngine() override;
    EspeakSpeechEngine(const EspeakSpeechEngine&) = delete;
    EspeakSpeechEngine& operator=(const EspeakSpeechEngine&) = delete;

    void speak(const QString& text) override;
    bool speaking() const override;
    void stop() override;
    QList<SpeechVoice> voices() override;
    bool voicesKnown() const override;
    void whenVoicesKnown(std::function<void()> known) override;
    QString currentVoice() const override;
    void selectVoice(const QString& name) override;

    // The samples speak() would play for text, synthesised with the voice speak() would use, on
    // the calling thread.
    // onFirstSample, when given, is called as soon as the first samples exist (the latency
    // benchmark measures up to there); it runs inside espeak and must not throw.
    std::vector<std::int16_t> synthesize(const QString& text, const std::function<void()>& onFirstSample = {});

    // The phonemes the engine would speak for text (espeak's phoneme mnemonics, clauses
    // separated by blanks): shows which language a voice really speaks.
    QString phonemes(const QString& text);

    // The voice for a text: the chosen voice (an espeak voice name or identifier) when there
    // is one; otherwise the Mandarin voice for a text with Chinese characters and the
    // default voice for every other text. The plain "cmn" voice of this espeak version reads
    // characters as pinyin spelled out in English, so Mandarin means "cmn-Latn-pinyin".
    static QByteArray voiceFor(const QString& text, const QByteArray& chosen);

    static constexpr int SampleRate = 22050;
    static inline const QByteArray MandarinVoice = "cmn-Latn-pinyin";
    static inline const QByteArray DefaultVoice = "en";

private:
    struct InstalledVoice
    {
        SpeechVoice voice;
        QByteArray identifier;
    };
    struct VoiceListing;

    const QList<InstalledVoice>& installed();
    void voicesRead();

    std::shared_ptr<VoiceListing> m_listing; // filled on the player thread
    QList<InstalledVoice> m_installed;
    bool m_installedKnown = false;
    QList<std::function<void()>> m_waitingForVoices;
    QString m_chosenName;
    QByteArray m_chosenIdentifier;
    std::unique_ptr<PcmPlayer> m_player; // last member: its thread ends first
};
