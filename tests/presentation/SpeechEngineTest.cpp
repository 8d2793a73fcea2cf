// SPDX-License-Identifier: GPL-3.0-or-later
#include "AudioProbe.h"
#include "Error.h"
#include "EspeakSpeechEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using namespace AudioProbe;

const QString MandarinName = QStringLiteral("Chinese (Mandarin, latin as Pinyin)");
const QString AmericanName = QStringLiteral("English (America)");

// 海 is hǎi, third tone: espeak's Mandarin writes it with the tone contour 214. A voice
// that does not speak Mandarin spells the character out instead.
bool soundsMandarin(const QString& phonemes)
{
    // Both checks must pass: the third-tone contour must be present and the "(en)" text must be
    // absent.
    return phonemes.contains(QStringLiteral("ai214")) && !phonemes.contains(QStringLiteral("(en)"));
}

TEST(VoiceChoice, TheVoiceFollowsTheTextUnlessOneIsChosen)
{
    struct Case
    {
        const char* text;
        QByteArray chosen;
        QByteArray expected;
    };
    const QByteArray mandarin = EspeakSpeechEngine::MandarinVoice;
    const QByteArray defaultVoice = EspeakSpeechEngine::DefaultVoice;
    // An empty chosen voice means the choice follows the text; a non-empty one is returned as
    // given, whatever the text.
    const Case cases[] = {
        { "cat", {}, defaultVoice },
        { "海海", {}, mandarin },
        { "cat 猫", {}, mandarin }, // one character is enough
        { "ㄅㄆㄇ", {}, mandarin }, // bopomofo spells Mandarin
        { "𠀋", {}, mandarin }, // a character outside the basic plane
        { "，。！", {}, defaultVoice }, // Chinese punctuation alone is no Chinese text
        { "ひらがな", {}, defaultVoice },
        { "", {}, defaultVoice },
        { "海海", "gmw/en-US", "gmw/en-US" }, // the adult's choice wins
        { "cat", "sit/cmn", "sit/cmn" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // voiceFor is static and needs no engine, so the choice is tested without espeak.
        EXPECT_EQ(EspeakSpeechEngine::voiceFor(QString::fromUtf8(c.text), c.chosen), c.expected);
    }
}

TEST(EspeakSpeechEngine, SynthesisesEnglishAndMandarinIntoAudibleSound)
{
    EspeakSpeechEngine engine;
    for (const char* text : { "cat", "海海" }) {
        SCOPED_TRACE(text);
        int firstSampleCalls = 0;
        const std::vector<std::int16_t> samples
            = engine.synthesize(QString::fromUtf8(text), [&firstSampleCalls] { ++firstSampleCalls; });
        EXPECT_EQ(firstSampleCalls, 1);
        // The length comes from the sample count at the engine's own SampleRate; between 0.2 s and
        // 3.0 s rules out both empty output and runaway output.
        EXPECT_GT(seconds(samples, EspeakSpeechEngine::SampleRate), 0.2);
        EXPECT_LT(seconds(samples, EspeakSpeechEngine::SampleRate), 3.0);
        // An RMS above 300 on the 16-bit scale rules out near-silence.
        EXPECT_GT(rms(samples), 300.0) << "not silence";
    }
    EXPECT_TRUE(soundsMandarin(engine.phonemes(QStringLiteral("海海"))))
        << engine.phonemes(QStringLiteral("海海")).toStdString();
    // With no voice chosen, English text gets the default voice's exact phoneme string.
    EXPECT_EQ(engine.phonemes(QStringLiteral("cat")), QStringLiteral("k'at"));
    // The first-sample callback can be left out, and empty text gives no samples.
    EXPECT_TRUE(engine.synthesize(QString()).empty());
}

TEST(EspeakSpeechEngine, ListsEveryVoiceOnceInNameOrder)
{
    EspeakSpeechEngine engine;
    const QList<SpeechVoice> voices = engine.voices();
    ASSERT_GT(voices.size(), 50);
    EXPECT_TRUE(std::is_sorted(voices.begin(), voices.end(),
        [](const SpeechVoice& A, const SpeechVoice& B) { return A.name.compare(B.name, Qt::CaseInsensitive) < 0; }));
    std::set<QString> names;
    for (const SpeechVoice& voice : voices) {
        EXPECT_FALSE(voice.description.isEmpty()) << voice.name.toStdString();
        // Names are lowercased before counting, so two names that differ only in case count as one
        // and fail the size check.
        names.insert(voice.name.toLower());
    }
    EXPECT_EQ(names.size(), std::size_t(voices.size())) << "names identify voices";
    EXPECT_TRUE(voices.contains(SpeechVoice { MandarinName, QStringLiteral("cmn-latn-pinyin") }));
    // A second call on the same engine must give an equal list in the same order.
    EXPECT_EQ(engine.voices(), voices) << "a second listing gives the same order";
}

TEST(EspeakSpeechEngine, ChosenVoiceSpeaksEveryTextUntilTheChoiceIsCleared)
{
    EspeakSpeechEngine engine;
    // A new engine has no chosen voice, so the text decides the voice.
    EXPECT_TRUE(engine.currentVoice().isEmpty());

    engine.selectVoice(AmericanName.toUpper()); // letter case does not matter
    // currentVoice gives the name as listed, not the uppercased form that was passed in.
    EXPECT_EQ(engine.currentVoice(), AmericanName);
    // A chosen English voice is used even for Chinese text.
    EXPECT_FALSE(soundsMandarin(engine.phonemes(QStringLiteral("海海"))));

    EXPECT_THROW(engine.selectVoice(QStringLiteral("No Such Voice")), Error);
    EXPECT_EQ(engine.currentVoice(), AmericanName) << "a failed choice changes nothing";

    // An empty name clears the choice, and Chinese text is spoken in Mandarin again.
    engine.selectVoice(QString());
    EXPECT_TRUE(engine.currentVoice().isEmpty());
    EXPECT_TRUE(soundsMandarin(engine.phonemes(QStringLiteral("海海"))));
}

// espeak's voice is global to the process; each engine must still speak with its own.
TEST(EspeakSpeechEngine, EnginesKeepTheirOwnVoices)
{
    EspeakSpeechEngine chosen;
    EspeakSpeechEngine automatic;
    chosen.selectVoice(AmericanName);
    // Two rounds of alternating calls make each engine speak right after the other one has, so
    // each call must set its own voice again.
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(soundsMandarin(chosen.phonemes(QStringLiteral("海海"))));
        EXPECT_TRUE(soundsMandarin(automatic.phonemes(QStringLiteral("海海"))));
    }
    {
        // An engine that only lists voices and is then destroyed must not break the engines still
        // alive.
        EspeakSpeechEngine shortLived;
        shortLived.voices();
    }
    EXPECT_TRUE(soundsMandarin(automatic.phonemes(QStringLiteral("海海")))) << "still works after another engine went";
}

// speak() returns at once and the word is heard while the caller's event loop runs; the
// finished handler tells its end once. A word cut off by Stop is never reported as heard.
TEST(EspeakSpeechEngine, SpeaksWhileTheCallerGoesOnAndTellsTheEnd)
{
    SKIP_WITHOUT_SOUND_SERVER();
    EspeakSpeechEngine engine;
    const std::vector<std::int16_t> expected = engine.synthesize(QStringLiteral("海海"));
    // The word's expected length is measured from the loud part of its synthesized samples, the
    // same way the heard sound is measured.
    const double wordSeconds
        = seconds(loudPart(expected, EspeakSpeechEngine::SampleRate), EspeakSpeechEngine::SampleRate);
    QStringList ends;
    // The handler receives an empty string when the word was played to its end and a failure text
    // otherwise.
    engine.setFinishedHandler([&ends](const QString& failure) { ends.append(failure); });

    std::vector<std::int16_t> heard;
    {
        MonitorCapture capture;
        engine.speak(QStringLiteral("海海"));
        EXPECT_TRUE(engine.speaking()) << "Speak came back before the word was heard";
        EXPECT_TRUE(ends.isEmpty());
        // The event loop must run, here for up to 10 s, for the word to be played and its end
        // told.
        EXPECT_TRUE(QTest::qWaitFor([&ends] { return !ends.isEmpty(); }, 10000));
        EXPECT_FALSE(engine.speaking());
        heard = loudPart(capture.finish(), CaptureRate);
    }
    EXPECT_EQ(ends, QStringList { QString() }) << "heard to its end, once";
    EXPECT_GT(rms(heard), 300.0) << "speech reached the output";
    // At least 90% of the synthesized word's length must be heard, so a clipped start or end
    // fails.
    EXPECT_GT(seconds(heard, CaptureRate), 0.9 * wordSeconds) << "the whole word was played";

    // Cut off after a moment: silent from there on, and no end is told.
    ends.clear();
    {
        MonitorCapture capture;
        engine.speak(QStringLiteral("海海"));
        QTest::qWait(150);
        engine.stop();
        EXPECT_FALSE(engine.speaking());
        // The wait covers the whole word plus 300 ms, so a word that went on playing after stop
        // would be captured.
        QTest::qWait(int(wordSeconds * 1000) + 300);
        heard = loudPart(capture.finish(), CaptureRate);
    }
    EXPECT_TRUE(ends.isEmpty());
    // 150 ms into the word is well below 80% of its length, so only a cut-off word passes.
    EXPECT_LT(seconds(heard, CaptureRate), 0.8 * wordSeconds) << "the word stopped when it was cut off";

    // Empty text starts nothing, so speaking stays false at once.
    engine.speak(QString()); // nothing to say
    EXPECT_FALSE(engine.speaking());
}

TEST(EspeakSpeechEngine, WithoutSoundServerTheEndCarriesTheFailure)
{
    // Only an output device matters here; speaking does not use the input.
    if (!QMediaDevices::defaultAudioOutput().isNull())
        GTEST_SKIP() << "a sound server runs";
    EspeakSpeechEngine engine;
    QStringList ends;
    engine.setFinishedHandler([&ends](const QString& failure) { ends.append(failure); });
    engine.speak(QStringLiteral("cat"));
    ASSERT_TRUE(QTest::qWaitFor([&ends] { return !ends.isEmpty(); }, 5000));
    // Without an output the end is still told, but it carries a non-empty failure text.
    EXPECT_FALSE(ends.first().isEmpty());
    EXPECT_FALSE(engine.speaking());
}

} // namespace
