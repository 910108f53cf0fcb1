// The sound service through SDL2_mixer on SDL's dummy audio driver (headless), and the scriptable service.
// The mixer's position advances only if the dummy driver consumes audio in real time; where it does not, the
// cases that need it skip with that reason.
#include "PlatformFixture.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>

#include "fixture/ContentFiles.h"
#include "platform/sound.h"

namespace {

namespace stdfs = std::filesystem;
using platform::Sound;
using platform::SoundService;

class SoundTest : public PlatformTest {
protected:
    void SetUp() override {
        PlatformTest::SetUp();
        dir =
            stdfs::temp_directory_path() / ("tessaric-sound-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        stdfs::create_directories(dir);
    }
    void TearDown() override {
        PlatformTest::TearDown();
        stdfs::remove_all(dir);
    }

    std::string Write(const std::string& name, const std::string& bytes) {
        const stdfs::path path = dir / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    // Polls (wall time, bounded generously) until done holds.
    static bool PollUntil(const std::function<bool()>& done, int wallMs = 5000) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(wallMs);
        while (std::chrono::steady_clock::now() < end) {
            SoundService::Poll();
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return done();
    }

    stdfs::path dir;
};

TEST_F(SoundTest, MixerPlaysSeeksStopsAndCompletesOnThePoll) {
    // The demo site's sound: a short tone stored under an item file's name, its format read from the bytes.
    const std::string path = Write("3999.dat", ContentFiles::ToneWav(440, 400));
    EXPECT_FALSE(SoundService::DeviceOpen());
    const platform::SoundLoad loaded = SoundService::Load("file://" + path);
    ASSERT_TRUE(loaded.sound) << loaded.error;
    EXPECT_TRUE(SoundService::DeviceOpen());
    EXPECT_EQ(SoundService::DriverName(), "dummy");
    const auto decoders = SoundService::Decoders();
    for (const char* name : {"WAVE", "OGG", "MP3"})
        EXPECT_NE(std::find(decoders.begin(), decoders.end(), name), decoders.end()) << name;
    EXPECT_NEAR(loaded.sound->DurationMs(), 400, 5);

    // Played to its end, the completion comes from the poll, on this thread, once. The dummy driver plays
    // in real time when it consumes the 400 ms in well under the bound.
    int completions = 0;
    std::thread::id where;
    auto once = loaded.sound->Play(0, 0);
    ASSERT_TRUE(once->Playing());
    once->onComplete = [&] {
        ++completions;
        where = std::this_thread::get_id();
    };
    if (!PollUntil([&] { return completions > 0; }, 4000))
        GTEST_SKIP() << "the dummy audio driver does not play in real time: a 400 ms sound did not end";
    PollUntil([] { return false; }, 100);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(where, std::this_thread::get_id());
    EXPECT_FALSE(once->Playing());

    // A rising position, a seek (a new play from a position), and a stop that keeps where it stopped and
    // never completes.
    auto channel = loaded.sound->Play(0, Sound::REPEAT_FOREVER);
    bool completed = false;
    channel->onComplete = [&] { completed = true; };
    const double first = channel->Position();
    ASSERT_TRUE(PollUntil([&] { return channel->Position() > first + 20; }));
    auto seeked = loaded.sound->Play(300, 0);
    EXPECT_FALSE(channel->Playing());
    EXPECT_GE(seeked->Position(), 300);
    seeked->onComplete = [&] { completed = true; };
    seeked->Stop();
    const double stoppedAt = seeked->Position();
    EXPECT_FALSE(seeked->Playing());
    EXPECT_GE(stoppedAt, 300);
    PollUntil([] { return false; }, 200);
    EXPECT_EQ(seeked->Position(), stoppedAt);
    EXPECT_FALSE(completed);
}

TEST_F(SoundTest, CorruptOrMissingFilesGiveTheMixersErrorText) {
    for (const std::string& path :
         {Write("3999.dat", "RIFF\x10\0\0\0WAVEjunk"), (dir / "none.dat").string()}) {
        const platform::SoundLoad loaded = SoundService::Load(path);
        EXPECT_FALSE(loaded.sound) << path;
        EXPECT_FALSE(loaded.error.empty()) << path;
    }
}

TEST_F(SoundTest, ScriptableServiceRecordsCallsAndCompletesOnDemand) {
    auto owned = std::make_unique<platform::ScriptableSound>();
    platform::ScriptableSound& script = *owned;
    SoundService::Install(std::move(owned));
    script.failingPaths = {"/bad.dat"};
    EXPECT_FALSE(SoundService::Load("/bad.dat").sound);
    auto sound = SoundService::Load("file:///s/3999.dat").sound;
    ASSERT_TRUE(sound);
    auto channel = sound->Play(1500, Sound::REPEAT_FOREVER);
    script.positionMs = 2000;
    EXPECT_EQ(channel->Position(), 2000);
    int completions = 0;
    channel->onComplete = [&] { ++completions; };
    script.Finish();
    EXPECT_EQ(completions, 0);  // only the poll delivers it
    SoundService::Poll();
    SoundService::Poll();
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(channel->Playing());
    EXPECT_EQ(script.calls, (std::vector<std::string>{"load /bad.dat", "load /s/3999.dat",
                                                      "play /s/3999.dat 1500 100000000"}));
    auto empty = platform::SoundChannel::Empty();
    EXPECT_FALSE(empty->Playing());
    empty->Stop();
    EXPECT_EQ(empty->Position(), 0);
}

}  // namespace
