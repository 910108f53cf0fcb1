/*
 * Plays a scripted accelerometer through a headless stage and checks in which frame each sample
 * reaches a listener. The script text is parsed into events, the stage runs them ahead of the
 * frame step, and a frame callback starts listening once support is reported. The stage and the
 * sensor source are handed over to static owners, so the test reaches them through static calls
 * afterwards.
 */
#include "PlatformFixture.h"

#include <vector>

namespace {

using namespace platform;

class SensorsTest : public PlatformTest {};

struct Seen {
    int frame;
    double x, y, z;
    // Doubles are compared exactly here, which holds because 0.5, -0.5 and 1 have exact binary
    // forms.
    bool operator==(const Seen&) const = default;
};

TEST_F(SensorsTest, ScriptedSamplesArriveBetweenFramesAtTheirFrames) {
    RegisterSensorScriptCommands();
    auto stage = std::make_unique<HeadlessStage>(100, 100);
    HeadlessStage* headless = stage.get();
    Stage::Install(std::move(stage));
    auto source = std::make_unique<ScriptableAccelerometer>();
    source->supported = false;
    Accelerometer::Install(std::move(source));
    EXPECT_FALSE(Accelerometer::isSupported());

    const ScriptParse script = ParseScript("acc.txt", "1 acc 0 1 0\n3 acc 0.5 -0.5 1\n3 acc 0 0 1\n");
    ASSERT_TRUE(script.Ok()) << script.error;
    std::vector<HeadlessStage::Event> events;
    for (const ScriptEvent& event : script.events) events.push_back({event.frame, event.action});
    headless->SetEvents(events);

    Accelerometer accelerometer;
    std::vector<Seen> seen;
    int lastFrame = -1;
    // Registered before the listening callback, so lastFrame is already 2 when the held sample is
    // recorded.
    Stage::Listen(StageEvent::EnterFrame, [&] { lastFrame = Stage::FrameIndex(); });
    Stage::Listen(StageEvent::EnterFrame, [&] {
        // Like the head tracker: start once the platform reports an accelerometer.
        if (Stage::FrameIndex() == 1 || !Accelerometer::isSupported()) return;
        accelerometer.SetRequestedUpdateInterval(5);
        accelerometer.Listen([&](const AccelerometerSample& s) {
            seen.push_back({lastFrame, s.x, s.y, s.z});
        });
    });
    Stage::Run(5);
    EXPECT_TRUE(Accelerometer::isSupported());
    EXPECT_EQ(ScriptableAccelerometer::Current()->requestedIntervalMs, 5);
    // The frame-1 sample waits for the listener; the frame-3 ones arrive before frame 3's per-frame event.
    EXPECT_EQ(seen, (std::vector<Seen>{{2, 0, 1, 0}, {2, 0.5, -0.5, 1}, {2, 0, 0, 1}}));
    accelerometer.StopListening();
    // A sample pushed after StopListening must not be recorded, even when delivery is forced.
    ScriptableAccelerometer::Current()->Push({1, 1, 1});
    Accelerometer::DeliverSamples();
    EXPECT_EQ(seen.size(), 3u);
}

}  // namespace
