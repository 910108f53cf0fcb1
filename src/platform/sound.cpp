// The sound service's facade, the empty channel and the scriptable implementation. The mixer is in
// sound_mixer.cpp.
#include "platform/sound.h"

#include <algorithm>

#include "platform/strings.h"

namespace platform {

std::unique_ptr<SoundBackend> MakeMixerBackend();
std::vector<std::string> MixerDecoders();
std::string MixerDriverName();

namespace {

// The one slot the whole service shares. As a static inside the function it is made at the first
// call, whatever order the program's globals are built in.
std::unique_ptr<SoundBackend>& Backend() {
    static std::unique_ptr<SoundBackend> backend;
    return backend;
}

// Makes the mixer on demand. Load alone comes through here; Poll and DeviceOpen read the slot
// directly, so a run that loads no sound makes no mixer.
SoundBackend& Current() {
    auto& backend = Backend();
    if (!backend) backend = MakeMixerBackend();
    return *backend;
}

class EmptyChannel : public SoundChannel {
public:
    [[nodiscard]] double Position() const override { return 0; }
    [[nodiscard]] bool Playing() const override { return false; }
    void Stop() override {}
};

std::string WithoutFileScheme(const std::string& path) {
    return path.starts_with("file://") ? path.substr(7) : path;
}

}  // namespace

std::shared_ptr<SoundChannel> SoundChannel::Empty() {
    return std::make_shared<EmptyChannel>();
}

SoundLoad SoundService::Load(const std::string& path) {
    return Current().Load(WithoutFileScheme(path));
}

void SoundService::Poll() {
    if (Backend()) Backend()->Poll();
}

bool SoundService::DeviceOpen() {
    return Backend() && Backend()->DeviceOpen();
}

std::vector<std::string> SoundService::Decoders() {
    return MixerDecoders();
}

std::string SoundService::DriverName() {
    return MixerDriverName();
}

void SoundService::Install(std::unique_ptr<SoundBackend> backend) {
    Backend() = std::move(backend);
}

SoundBackend* SoundService::Installed() {
    return Backend().get();
}

// Destroying the backend does the clean-up; the next Load makes a new mixer unless something is
// installed first.
void SoundService::Reset() {
    Backend().reset();
}

// ---- Scriptable ----

struct ScriptableSound::ScriptedChannel : SoundChannel {
    ScriptableSound* owner = nullptr;
    std::string path;
    bool playing = true;
    double stoppedAt = 0;

    [[nodiscard]] double Position() const override {
        return playing && owner != nullptr ? owner->positionMs : stoppedAt;
    }
    [[nodiscard]] bool Playing() const override { return playing; }
    void Stop() override {
        if (!playing) return;
        // Read before playing is cleared, since Position() returns the old stoppedAt from then on.
        stoppedAt = Position();
        playing = false;
        if (owner != nullptr) owner->calls.push_back("stop " + path);
    }
};

namespace {

class ScriptedSoundFile : public Sound {
public:
    ScriptedSoundFile(ScriptableSound& service, std::string file) : owner(service), path(std::move(file)) {}

    [[nodiscard]] double DurationMs() const override { return owner.durationMs; }

    [[nodiscard]] std::shared_ptr<SoundChannel> Play(double positionMs, int repeats) override {
        // Stopping first puts the "stop" line ahead of the new "play" line in calls; a channel
        // that has already ended adds none.
        if (owner.playing) owner.playing->Stop();
        owner.calls.push_back("play " + path + " " + ShortestNumber(positionMs) + " " +
                              std::to_string(repeats));
        auto channel = std::make_shared<ScriptableSound::ScriptedChannel>();
        channel->owner = &owner;
        channel->path = path;
        owner.positionMs = positionMs;
        owner.playing = channel;
        // A Finish meant for the previous channel must not complete this one at the next poll.
        owner.finishPending = false;
        return channel;
    }

private:
    ScriptableSound& owner;
    std::string path;
};

}  // namespace

SoundLoad ScriptableSound::Load(const std::string& path) {
    calls.push_back("load " + path);
    // Set before the path is checked, so a failing load opens the device too.
    deviceOpen = true;
    if (std::find(failingPaths.begin(), failingPaths.end(), path) != failingPaths.end())
        return {{}, failText};
    return {std::make_shared<ScriptedSoundFile>(*this, path), {}};
}

void ScriptableSound::Finish() {
    if (playing && playing->playing) finishPending = true;
}

void ScriptableSound::Poll() {
    if (!finishPending || !playing) return;
    finishPending = false;
    // Holds the channel while its handler runs: the handler may call Play, which replaces playing.
    const std::shared_ptr<ScriptedChannel> done = playing;
    done->stoppedAt = durationMs;
    done->playing = false;
    // Calls a copy, so a handler that clears or replaces onComplete does not destroy the function
    // being run.
    if (auto handler = done->onComplete) handler();
}

}  // namespace platform
