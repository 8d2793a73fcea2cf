// SPDX-License-Identifier: GPL-3.0-or-later
#include "EspeakSpeechEngine.h"

#include "Error.h"

#include <QCoreApplication>

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <utility>

namespace {

// espeak's state is global to the process; these follow it, and the lock guards all of it:
// the player threads of several engines and the calling threads of synthesize() and phonemes().
std::mutex EspeakLock;
bool EspeakStarted = false;
QByteArray VoiceInEspeak; // the voice last set in espeak, to skip reloading it

// Where the synthesis callback puts the samples of one synthesis. synthesize() hands it to
// espeak_Synth as the user data, and espeak gives it back with every event of the callback.
struct SampleCollector
{
    std::vector<std::int16_t>* samples;
    const std::function<void()>* onFirstSample;
    bool seen;
};

int collectSamples(short* wave, int count, espeak_EVENT* events)
{
    // The event list always holds at least its terminating event, which carries the user data.
    auto* collector = events ? static_cast<SampleCollector*>(events->user_data) : nullptr;
    if (!collector || !wave || count <= 0)
        return 0;
    if (!collector->seen) {
        collector->seen = true;
        if (*collector->onFirstSample)
            (*collector->onFirstSample)();
    }
    collector->samples->insert(collector->samples->end(), wave, wave + count);
    return 0;
}

bool isChineseCharacter(uint code)
{
    const QChar::Script script = QChar::script(code);
    return script == QChar::Script_Han || script == QChar::Script_Bopomofo;
}

// espeak's language list: a priority byte, a language name, a zero byte; repeated; ended by
// a zero priority. The first language describes the voice.
QString firstLanguage(const char* languages)
{
    if (!languages || !languages[0])
        return {};
    return QString::fromUtf8(languages + 1);
}

// espeak is started once and stays started until the process ends: this version cannot be
// started again after espeak_Terminate (the second termination deadlocks on its own thread).
// The caller holds EspeakLock.
void startEspeak()
{
    if (EspeakStarted)
        return;
    const int rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (rate != EspeakSpeechEngine::SampleRate)
        throw Error(QCoreApplication::translate(
            "EspeakSpeechEngine", "The speech engine cannot be started (espeak-ng data missing?)."));
    espeak_SetSynthCallback(collectSamples);
    VoiceInEspeak.clear();
    EspeakStarted = true;
}

// Sets voice in espeak, starting it first. The caller holds EspeakLock.
void useVoice(const QByteArray& voice)
{
    startEspeak();
    if (voice == VoiceInEspeak)
        return;
    if (espeak_SetVoiceByName(voice.constData()) != EE_OK) {
        VoiceInEspeak.clear();
        throw Error(QCoreApplication::translate("EspeakSpeechEngine", "The voice \"%1\" cannot be loaded.")
                        .arg(QString::fromUtf8(voice)));
    }
    VoiceInEspeak = voice;
}

std::vector<std::int16_t> synthesizeWith(
    const QString& text, const QByteArray& voice, const std::function<void()>& onFirstSample)
{
    std::vector<std::int16_t> samples;
    if (text.isEmpty())
        return samples;
    const std::lock_guard<std::mutex> hold(EspeakLock);
    useVoice(voice);
    const QByteArray utf8 = text.toUtf8();
    SampleCollector collector { &samples, &onFirstSample, false };
    const espeak_ERROR result = espeak_Synth(
        utf8.constData(), size_t(utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &collector);
    if (result != EE_OK)
        throw Error(
            QCoreApplication::translate("EspeakSpeechEngine", "The speech engine failed to speak \"%1\".").arg(text));
    return samples;
}

} // namespace

// The installed voices as the player thread read them, handed to the engine's thread.
struct EspeakSpeechEngine::VoiceListing
{
    std::mutex lock;
    std::condition_variable done;
    bool read = false;
    QList<InstalledVoice> voices;
    QString failure;

    // On the player thread: starts espeak and reads its voices, sorted by name.
    void readVoices()
    {
        QList<InstalledVoice> found;
        QString failed;
        try {
            const std::lock_guard<std::mutex> hold(EspeakLock);
            startEspeak();
            const espeak_VOICE** list = espeak_ListVoices(nullptr);
            for (int i = 0; list && list[i]; ++i) {
                const espeak_VOICE* voice = list[i];
                if (!voice->name || !voice->identifier)
                    continue;
                found.append({ { QString::fromUtf8(voice->name), firstLanguage(voice->languages) },
                    QByteArray(voice->identifier) });
            }
        } catch (const std::exception& failure) {
            failed = errorText(failure);
        }
        std::sort(found.begin(), found.end(), [](const InstalledVoice& a, const InstalledVoice& b) {
            const int byName = a.voice.name.compare(b.voice.name, Qt::CaseInsensitive);
            return byName != 0 ? byName < 0 : a.identifier < b.identifier;
        });
        {
            const std::lock_guard<std::mutex> hold(lock);
            voices = std::move(found);
            failure = failed;
            read = true;
        }
        done.notify_all();
    }

    bool isRead()
    {
        const std::lock_guard<std::mutex> hold(lock);
        return read;
    }

    void wait()
    {
        std::unique_lock<std::mutex> hold(lock);
        done.wait(hold, [this] { return read; });
    }
};

EspeakSpeechEngine::EspeakSpeechEngine()
    : m_listing(std::make_shared<VoiceListing>())
    , m_player(std::make_unique<PcmPlayer>([this](const QString& failure) { notifyFinished(failure); }))
{
    std::shared_ptr<VoiceListing> listing = m_listing;
    m_player->run([listing] { listing->readVoices(); }, [this] { voicesRead(); });
}

EspeakSpeechEngine::~EspeakSpeechEngine()
{
    m_player.reset(); // cuts off the word being spoken and ends the player thread
}

void EspeakSpeechEngine::voicesRead()
{
    if (m_waitingForVoices.isEmpty())
        return;
    installed(); // at once: the listing is done
    const QList<std::function<void()>> waiting = std::exchange(m_waitingForVoices, {});
    for (const std::function<void()>& known : waiting)
        known();
}

const QList<EspeakSpeechEngine::InstalledVoice>& EspeakSpeechEngine::installed()
{
    if (!m_installedKnown) {
        m_listing->wait();
        if (!m_listing->failure.isEmpty())
            throw Error(m_listing->failure);
        m_installed = m_listing->voices;
        m_installedKnown = true;
    }
    return m_installed;
}

QList<SpeechVoice> EspeakSpeechEngine::voices()
{
    QList<SpeechVoice> result;
    for (const InstalledVoice& voice : installed())
        result.append(voice.voice);
    return result;
}

bool EspeakSpeechEngine::voicesKnown() const
{
    return m_installedKnown || m_listing->isRead();
}

void EspeakSpeechEngine::whenVoicesKnown(std::function<void()> known)
{
    if (voicesKnown())
        known();
    else
        m_waitingForVoices.append(std::move(known));
}

QString EspeakSpeechEngine::currentVoice() const
{
    return m_chosenName;
}

void EspeakSpeechEngine::selectVoice(const QString& name)
{
    if (name.isEmpty()) {
        m_chosenName.clear();
        m_chosenIdentifier.clear();
        return;
    }
    for (const InstalledVoice& voice : installed()) {
        if (voice.voice.name.compare(name, Qt::CaseInsensitive) == 0) {
            m_chosenName = voice.voice.name;
            m_chosenIdentifier = voice.identifier;
            return;
        }
    }
    throw Error(QCoreApplication::translate("EspeakSpeechEngine", "The voice \"%1\" is not installed.").arg(name));
}

QByteArray EspeakSpeechEngine::voiceFor(const QString& text, const QByteArray& chosen)
{
    if (!chosen.isEmpty())
        return chosen;
    const QList<uint> characters = text.toUcs4();
    const bool chinese = std::any_of(characters.begin(), characters.end(), isChineseCharacter);
    return chinese ? MandarinVoice : DefaultVoice;
}

std::vector<std::int16_t> EspeakSpeechEngine::synthesize(
    const QString& text, const std::function<void()>& onFirstSample)
{
    return synthesizeWith(text, voiceFor(text, m_chosenIdentifier), onFirstSample);
}

QString EspeakSpeechEngine::phonemes(const QString& text)
{
    const std::lock_guard<std::mutex> hold(EspeakLock);
    useVoice(voiceFor(text, m_chosenIdentifier));
    const QByteArray utf8 = text.toUtf8();
    const void* rest = utf8.constData();
    QStringList clauses;
    while (rest) {
        const char* clause = espeak_TextToPhonemes(&rest, espeakCHARS_UTF8, 0);
        if (clause && clause[0])
            clauses.append(QString::fromUtf8(clause));
    }
    return clauses.join(QLatin1Char(' '));
}

void EspeakSpeechEngine::speak(const QString& text)
{
    if (text.isEmpty())
        return;
    const QByteArray voice = voiceFor(text, m_chosenIdentifier);
    m_player->play([text, voice]() -> PcmPlayer::Sound {
        auto samples = std::make_shared<std::vector<std::int16_t>>(synthesizeWith(text, voice, {}));
        if (samples->empty())
            return {};
        QAudioFormat format;
        format.setSampleRate(SampleRate);
        format.setChannelCount(1);
        format.setSampleFormat(QAudioFormat::Int16);
        auto next = std::make_shared<std::size_t>(0);
        return { format, [samples, next](char* buffer, qint64 maxBytes) -> qint64 {
                    const std::size_t count = std::min<std::size_t>(samples->size() - *next, std::size_t(maxBytes) / 2);
                    std::memcpy(buffer, samples->data() + *next, count * 2);
                    *next += count;
                    return qint64(count * 2);
                } };
    });
}

bool EspeakSpeechEngine::speaking() const
{
    return m_player->active();
}

void EspeakSpeechEngine::stop()
{
    m_player->stop();
}
