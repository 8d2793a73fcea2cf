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
// the player threads of several engines and the calling threads of Synthesize and Phonemes.
std::mutex EspeakLock;
bool EspeakStarted = false;
QByteArray VoiceInEspeak; // the voice last set in espeak, to skip reloading it

// Where the synthesis callback puts the samples of one synthesis. Synthesize hands it to
// espeak_Synth as the user data, and espeak gives it back with every event of the callback.
struct SampleCollector
{
    std::vector<std::int16_t>* Samples;
    const std::function<void()>* OnFirstSample;
    bool Seen;
};

int CollectSamples(short* Wave, int Count, espeak_EVENT* Events)
{
    // The event list always holds at least its terminating event, which carries the user data.
    auto* Collector = Events ? static_cast<SampleCollector*>(Events->user_data) : nullptr;
    if (!Collector || !Wave || Count <= 0)
        return 0;
    if (!Collector->Seen) {
        Collector->Seen = true;
        if (*Collector->OnFirstSample)
            (*Collector->OnFirstSample)();
    }
    Collector->Samples->insert(Collector->Samples->end(), Wave, Wave + Count);
    return 0;
}

bool IsChineseCharacter(uint Code)
{
    const QChar::Script Script = QChar::script(Code);
    return Script == QChar::Script_Han || Script == QChar::Script_Bopomofo;
}

// espeak's language list: a priority byte, a language name, a zero byte; repeated; ended by
// a zero priority. The first language describes the voice.
QString FirstLanguage(const char* Languages)
{
    if (!Languages || !Languages[0])
        return {};
    return QString::fromUtf8(Languages + 1);
}

// espeak is started once and stays started until the process ends: this version cannot be
// started again after espeak_Terminate (the second termination deadlocks on its own thread).
// The caller holds EspeakLock.
void StartEspeak()
{
    if (EspeakStarted)
        return;
    const int Rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, espeakINITIALIZE_DONT_EXIT);
    if (Rate != EspeakSpeechEngine::SampleRate)
        throw Error(QCoreApplication::translate(
            "EspeakSpeechEngine", "The speech engine cannot be started (espeak-ng data missing?)."));
    espeak_SetSynthCallback(CollectSamples);
    VoiceInEspeak.clear();
    EspeakStarted = true;
}

// Sets Voice in espeak, starting it first. The caller holds EspeakLock.
void UseVoice(const QByteArray& Voice)
{
    StartEspeak();
    if (Voice == VoiceInEspeak)
        return;
    if (espeak_SetVoiceByName(Voice.constData()) != EE_OK) {
        VoiceInEspeak.clear();
        throw Error(QCoreApplication::translate("EspeakSpeechEngine", "The voice \"%1\" cannot be loaded.")
                        .arg(QString::fromUtf8(Voice)));
    }
    VoiceInEspeak = Voice;
}

std::vector<std::int16_t> SynthesizeWith(
    const QString& Text, const QByteArray& Voice, const std::function<void()>& OnFirstSample)
{
    std::vector<std::int16_t> Samples;
    if (Text.isEmpty())
        return Samples;
    const std::lock_guard<std::mutex> Hold(EspeakLock);
    UseVoice(Voice);
    const QByteArray Utf8 = Text.toUtf8();
    SampleCollector Collector { &Samples, &OnFirstSample, false };
    const espeak_ERROR Result = espeak_Synth(
        Utf8.constData(), size_t(Utf8.size()) + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr, &Collector);
    if (Result != EE_OK)
        throw Error(
            QCoreApplication::translate("EspeakSpeechEngine", "The speech engine failed to speak \"%1\".").arg(Text));
    return Samples;
}

} // namespace

// The installed voices as the player thread read them, handed to the engine's thread.
struct EspeakSpeechEngine::VoiceListing
{
    std::mutex Lock;
    std::condition_variable Done;
    bool Read = false;
    QList<InstalledVoice> Voices;
    QString Failure;

    // On the player thread: starts espeak and reads its voices, sorted by name.
    void ReadVoices()
    {
        QList<InstalledVoice> Found;
        QString Failed;
        try {
            const std::lock_guard<std::mutex> Hold(EspeakLock);
            StartEspeak();
            const espeak_VOICE** List = espeak_ListVoices(nullptr);
            for (int I = 0; List && List[I]; ++I) {
                const espeak_VOICE* Voice = List[I];
                if (!Voice->name || !Voice->identifier)
                    continue;
                Found.append({ { QString::fromUtf8(Voice->name), FirstLanguage(Voice->languages) },
                    QByteArray(Voice->identifier) });
            }
        } catch (const std::exception& Failure) {
            Failed = ErrorText(Failure);
        }
        std::sort(Found.begin(), Found.end(), [](const InstalledVoice& A, const InstalledVoice& B) {
            const int ByName = A.Voice.Name.compare(B.Voice.Name, Qt::CaseInsensitive);
            return ByName != 0 ? ByName < 0 : A.Identifier < B.Identifier;
        });
        {
            const std::lock_guard<std::mutex> Hold(Lock);
            Voices = std::move(Found);
            Failure = Failed;
            Read = true;
        }
        Done.notify_all();
    }

    bool IsRead()
    {
        const std::lock_guard<std::mutex> Hold(Lock);
        return Read;
    }

    void Wait()
    {
        std::unique_lock<std::mutex> Hold(Lock);
        Done.wait(Hold, [this] { return Read; });
    }
};

EspeakSpeechEngine::EspeakSpeechEngine()
    : FListing(std::make_shared<VoiceListing>())
    , FPlayer(std::make_unique<PcmPlayer>([this](const QString& Failure) { NotifyFinished(Failure); }))
{
    std::shared_ptr<VoiceListing> Listing = FListing;
    FPlayer->Run([Listing] { Listing->ReadVoices(); }, [this] { VoicesRead(); });
}

EspeakSpeechEngine::~EspeakSpeechEngine()
{
    FPlayer.reset(); // cuts off the word being spoken and ends the player thread
}

void EspeakSpeechEngine::VoicesRead()
{
    if (FWaitingForVoices.isEmpty())
        return;
    Installed(); // at once: the listing is done
    const QList<std::function<void()>> Waiting = std::exchange(FWaitingForVoices, {});
    for (const std::function<void()>& Known : Waiting)
        Known();
}

const QList<EspeakSpeechEngine::InstalledVoice>& EspeakSpeechEngine::Installed()
{
    if (!FInstalledKnown) {
        FListing->Wait();
        if (!FListing->Failure.isEmpty())
            throw Error(FListing->Failure);
        FInstalled = FListing->Voices;
        FInstalledKnown = true;
    }
    return FInstalled;
}

QList<SpeechVoice> EspeakSpeechEngine::Voices()
{
    QList<SpeechVoice> Result;
    for (const InstalledVoice& Voice : Installed())
        Result.append(Voice.Voice);
    return Result;
}

bool EspeakSpeechEngine::VoicesKnown() const
{
    return FInstalledKnown || FListing->IsRead();
}

void EspeakSpeechEngine::WhenVoicesKnown(std::function<void()> Known)
{
    if (VoicesKnown())
        Known();
    else
        FWaitingForVoices.append(std::move(Known));
}

QString EspeakSpeechEngine::CurrentVoice() const
{
    return FChosenName;
}

void EspeakSpeechEngine::SelectVoice(const QString& Name)
{
    if (Name.isEmpty()) {
        FChosenName.clear();
        FChosenIdentifier.clear();
        return;
    }
    for (const InstalledVoice& Voice : Installed()) {
        if (Voice.Voice.Name.compare(Name, Qt::CaseInsensitive) == 0) {
            FChosenName = Voice.Voice.Name;
            FChosenIdentifier = Voice.Identifier;
            return;
        }
    }
    throw Error(QCoreApplication::translate("EspeakSpeechEngine", "The voice \"%1\" is not installed.").arg(Name));
}

QByteArray EspeakSpeechEngine::VoiceFor(const QString& Text, const QByteArray& Chosen)
{
    if (!Chosen.isEmpty())
        return Chosen;
    const QList<uint> Characters = Text.toUcs4();
    const bool Chinese = std::any_of(Characters.begin(), Characters.end(), IsChineseCharacter);
    return Chinese ? MandarinVoice : DefaultVoice;
}

std::vector<std::int16_t> EspeakSpeechEngine::Synthesize(
    const QString& Text, const std::function<void()>& OnFirstSample)
{
    return SynthesizeWith(Text, VoiceFor(Text, FChosenIdentifier), OnFirstSample);
}

QString EspeakSpeechEngine::Phonemes(const QString& Text)
{
    const std::lock_guard<std::mutex> Hold(EspeakLock);
    UseVoice(VoiceFor(Text, FChosenIdentifier));
    const QByteArray Utf8 = Text.toUtf8();
    const void* Rest = Utf8.constData();
    QStringList Clauses;
    while (Rest) {
        const char* Clause = espeak_TextToPhonemes(&Rest, espeakCHARS_UTF8, 0);
        if (Clause && Clause[0])
            Clauses.append(QString::fromUtf8(Clause));
    }
    return Clauses.join(QLatin1Char(' '));
}

void EspeakSpeechEngine::Speak(const QString& Text)
{
    if (Text.isEmpty())
        return;
    const QByteArray Voice = VoiceFor(Text, FChosenIdentifier);
    FPlayer->Play([Text, Voice]() -> PcmPlayer::Sound {
        auto Samples = std::make_shared<std::vector<std::int16_t>>(SynthesizeWith(Text, Voice, {}));
        if (Samples->empty())
            return {};
        QAudioFormat Format;
        Format.setSampleRate(SampleRate);
        Format.setChannelCount(1);
        Format.setSampleFormat(QAudioFormat::Int16);
        auto Next = std::make_shared<std::size_t>(0);
        return { Format, [Samples, Next](char* Buffer, qint64 MaxBytes) -> qint64 {
                    const std::size_t Count = std::min<std::size_t>(Samples->size() - *Next, std::size_t(MaxBytes) / 2);
                    std::memcpy(Buffer, Samples->data() + *Next, Count * 2);
                    *Next += Count;
                    return qint64(Count * 2);
                } };
    });
}

bool EspeakSpeechEngine::Speaking() const
{
    return FPlayer->Active();
}

void EspeakSpeechEngine::Stop()
{
    FPlayer->Stop();
}
