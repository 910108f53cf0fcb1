#pragma once
// Sound playback from a stored file, as the site sound uses it: load a file, play it from a position (ms)
// with a repeat count, read the playing channel's position, stop it, and an event when its repeats are done,
// delivered on the frame thread by the loop's poll.
//
// Two implementations: the mixer (SDL2_mixer, one music stream at a time; the audio device opens at the first
// load, a headless run uses SDL's "dummy" driver unless SDL_AUDIODRIVER names another, a window run falls
// back to "dummy" when the default device cannot be opened), and the scriptable one of tests, which records
// every call and raises completion on demand. With nothing installed the mixer is used.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// One playing of a sound, or the empty channel that plays nothing (a sound waiting paused at its start).
class SoundChannel {
public:
    virtual ~SoundChannel() = default;
    // The position in ms: advancing while playing, where it stopped once stopped, 0 for the empty channel.
    [[nodiscard]] virtual double Position() const = 0;
    [[nodiscard]] virtual bool Playing() const = 0;
    // Ends the playing; no completion follows.
    virtual void Stop() = 0;

    // Runs on the frame thread when the repeats are done. Clear it to stop listening.
    std::function<void()> onComplete;

    [[nodiscard]] static std::shared_ptr<SoundChannel> Empty();
};

class Sound {
public:
    // At or above this repeat count a sound loops until it is stopped.
    static constexpr int REPEAT_FOREVER = 100000000;

    virtual ~Sound() = default;
    // The length of one pass in ms; below 0 when the codec cannot tell.
    [[nodiscard]] virtual double DurationMs() const = 0;
    // Plays from positionMs, repeats times again after the first pass (0: once). A sound plays on one
    // channel at a time, and the mixer plays one sound at a time: a new play stops the one before, silently.
    [[nodiscard]] virtual std::shared_ptr<SoundChannel> Play(double positionMs, int repeats) = 0;
};

struct SoundLoad {
    std::shared_ptr<Sound> sound;  // none when the file cannot be opened or decoded
    std::string error;             // the mixer's error text then
};

// What an implementation gives the service.
class SoundBackend {
public:
    virtual ~SoundBackend() = default;
    [[nodiscard]] virtual SoundLoad Load(const std::string& path) = 0;
    // Delivers the completions that happened since the last poll.
    virtual void Poll() = 0;
    [[nodiscard]] virtual bool DeviceOpen() const = 0;
};

class SoundService {
public:
    // Loads a stored file (a path or a "file://" URL); the format comes from the content.
    [[nodiscard]] static SoundLoad Load(const std::string& path);
    // By the main loop, once per turn.
    static void Poll();
    // The audio device has been opened (at the first load).
    [[nodiscard]] static bool DeviceOpen();
    // The mixer's music decoders ("WAVE", "OGG", "MP3", ...), listed once the device is open.
    [[nodiscard]] static std::vector<std::string> Decoders();
    // The audio driver the mixer opened, empty while none is open.
    [[nodiscard]] static std::string DriverName();

    static void Install(std::unique_ptr<SoundBackend> backend);
    [[nodiscard]] static SoundBackend* Installed();
    // Stops every sound, closes the device and drops the installed implementation (tests).
    static void Reset();
};

// The scriptable implementation: every call is recorded as a line ("load PATH", "play PATH POSITION REPEATS",
// "stop PATH"); a load of a path in failingPaths fails with failText; Finish makes the playing channel
// complete at the next poll; the position is positionMs while playing.
class ScriptableSound : public SoundBackend {
public:
    std::vector<std::string> calls;
    std::vector<std::string> failingPaths;
    std::string failText = "unsupported file";
    double positionMs = 0;
    double durationMs = 1000;
    bool deviceOpen = false;

    [[nodiscard]] SoundLoad Load(const std::string& path) override;
    void Poll() override;
    [[nodiscard]] bool DeviceOpen() const override { return deviceOpen; }

    // The repeats of the channel playing now are done; its completion runs at the next poll.
    void Finish();

    struct ScriptedChannel;
    std::shared_ptr<ScriptedChannel> playing;  // the channel that plays now, if any
    bool finishPending = false;
};

}  // namespace platform
