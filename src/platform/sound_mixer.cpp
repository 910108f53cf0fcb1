// The sound service over SDL2_mixer's music stream. One sound plays at a time. The finished hook runs on the
// audio thread (or inside our own halt) and only raises an atomic flag, which Poll turns into the channel's
// completion on the frame thread; a halt of our own is not a completion. The position is our own clock from
// the start position, modulo the length: the codecs' own answers cannot be trusted (WAV's counts decoded
// chunks from the last seek, others answer -1).
#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "platform/log.h"
#include "platform/sound.h"
#include "platform/stage.h"

namespace platform {

namespace {

constexpr int MIX_RATE = 44100;
constexpr int OUTPUT_CHANNELS = 2;
constexpr int MIX_CHUNK = 2048;
constexpr const char* FALLBACK_DRIVER = "dummy";

std::atomic<bool> finishedFlag{false};
std::atomic<bool> ownHalt{false};

void SDLCALL OnMusicFinished() {
    if (!ownHalt.load()) finishedFlag.store(true);
}

double NowMs() {
    using namespace std::chrono;
    return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

// Runs a mixer call that may halt the music without taking the halt for a completion.
template <typename Call>
auto Halting(Call&& call) {
    ownHalt.store(true);
    auto result = call();
    ownHalt.store(false);
    return result;
}

struct Music {
    Mix_Music* music = nullptr;
    ~Music() {
        if (music != nullptr) {
            Halting([this] {
                Mix_FreeMusic(music);
                return 0;
            });
        }
    }
};

class MixerChannel;

struct MixerState {
    bool subsystemUp = false;
    bool open = false;
    std::string driver;
    std::weak_ptr<MixerChannel> current;
};

MixerState& State() {
    // Never destroyed: the service's backend, a static made before it, still reads it when the program exits.
    static auto* const state = new MixerState;
    return *state;
}

class MixerChannel : public SoundChannel {
public:
    MixerChannel(std::shared_ptr<Music> played, double fromMs, double lengthMs)
        : music(std::move(played)), startMs(fromMs), durationMs(lengthMs), startedAt(NowMs()) {}

    [[nodiscard]] double Position() const override {
        if (!playing) return stoppedAt;
        const double elapsed = startMs + (NowMs() - startedAt);
        return durationMs > 0 ? std::fmod(elapsed, durationMs) : elapsed;
    }
    [[nodiscard]] bool Playing() const override { return playing; }
    void Stop() override {
        if (!playing) return;
        stoppedAt = Position();
        playing = false;
        if (State().current.lock().get() == this) {
            Halting([] { return Mix_HaltMusic(); });
            State().current.reset();
        }
    }
    // The repeats are done.
    void Finished() {
        stoppedAt = durationMs > 0 ? durationMs : Position();
        playing = false;
    }

private:
    std::shared_ptr<Music> music;
    double startMs;
    double durationMs;
    double startedAt;
    bool playing = true;
    double stoppedAt = 0;
};

class MixerSound : public Sound {
public:
    explicit MixerSound(std::shared_ptr<Music> loaded) : music(std::move(loaded)) {
        const double seconds = Mix_MusicDuration(this->music->music);
        durationMs = seconds > 0 ? seconds * 1000 : -1;
    }

    [[nodiscard]] double DurationMs() const override { return durationMs; }

    [[nodiscard]] std::shared_ptr<SoundChannel> Play(double positionMs, int repeats) override {
        if (auto previous = State().current.lock()) previous->Stop();
        const int loops = repeats >= REPEAT_FOREVER ? -1 : std::max(0, repeats) + 1;
        const double start = std::isfinite(positionMs) && positionMs > 0 ? positionMs : 0;
        auto channel = std::make_shared<MixerChannel>(music, start, durationMs);
        const int played = Halting([&] { return Mix_FadeInMusicPos(music->music, loops, 0, start / 1000); });
        if (played != 0) {
            Log("Unable to play sound; ", Mix_GetError());
            channel->Finished();
            return channel;
        }
        finishedFlag.store(false);
        State().current = channel;
        return channel;
    }

private:
    std::shared_ptr<Music> music;
    double durationMs = -1;
};

bool TryOpen() {
    MixerState& state = State();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    state.subsystemUp = true;
    // The codecs load on demand; the mixer lists a decoder only when it was loaded before the device opened.
    (void)Mix_Init(MIX_INIT_OGG | MIX_INIT_MP3 | MIX_INIT_FLAC);
    if (Mix_OpenAudio(MIX_RATE, MIX_DEFAULT_FORMAT, OUTPUT_CHANNELS, MIX_CHUNK) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        state.subsystemUp = false;
        return false;
    }
    state.open = true;
    const char* driver = SDL_GetCurrentAudioDriver();
    state.driver = driver != nullptr ? driver : "";
    Mix_HookMusicFinished(OnMusicFinished);
    return true;
}

// The device opens at the first load. A headless run (or one without a stage) plays into the dummy driver
// unless SDL_AUDIODRIVER names another; a device that cannot be opened falls back to it.
bool OpenDevice(std::string& error) {
    MixerState& state = State();
    if (state.open) return true;
    const bool headless = Stage::Installed() == nullptr || Stage::Headless();
    if (headless && std::getenv("SDL_AUDIODRIVER") == nullptr)
        SDL_SetHint(SDL_HINT_AUDIODRIVER, FALLBACK_DRIVER);
    if (TryOpen()) return true;
    const std::string first = SDL_GetError();
    SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, FALLBACK_DRIVER, SDL_HINT_OVERRIDE);
    if (TryOpen()) {
        Log("Sound: the audio device cannot be opened, playing into the dummy driver; ", first);
        return true;
    }
    error = SDL_GetError();
    return false;
}

class MixerBackend : public SoundBackend {
public:
    ~MixerBackend() override {
        MixerState& state = State();
        if (auto playing = state.current.lock()) playing->Stop();
        if (state.open) {
            Mix_HookMusicFinished(nullptr);
            Mix_CloseAudio();
            Mix_Quit();
        }
        if (state.subsystemUp) SDL_QuitSubSystem(SDL_INIT_AUDIO);
        SDL_ResetHint(SDL_HINT_AUDIODRIVER);
        state = MixerState{};
        finishedFlag.store(false);
    }

    [[nodiscard]] SoundLoad Load(const std::string& path) override {
        std::string error;
        if (!OpenDevice(error)) return {{}, error};
        Mix_Music* music = Mix_LoadMUS(path.c_str());
        if (music == nullptr) return {{}, Mix_GetError()};
        auto owned = std::make_shared<Music>();
        owned->music = music;
        return {std::make_shared<MixerSound>(std::move(owned)), {}};
    }

    void Poll() override {
        if (!finishedFlag.exchange(false)) return;
        const std::shared_ptr<MixerChannel> done = State().current.lock();
        State().current.reset();
        if (!done || !done->Playing()) return;
        done->Finished();
        if (auto handler = done->onComplete) handler();
    }

    [[nodiscard]] bool DeviceOpen() const override { return State().open; }
};

}  // namespace

std::unique_ptr<SoundBackend> MakeMixerBackend() {
    return std::make_unique<MixerBackend>();
}

std::vector<std::string> MixerDecoders() {
    std::vector<std::string> names;
    for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) {
        if (const char* name = Mix_GetMusicDecoder(i)) names.emplace_back(name);
    }
    return names;
}

std::string MixerDriverName() {
    return State().driver;
}

}  // namespace platform
