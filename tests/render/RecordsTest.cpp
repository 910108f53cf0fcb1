/*
 * Checks two small building blocks without a renderer: the state a tile record has right after
 * construction, and how a download's event dispatcher calls its listeners. The dispatcher tests
 * register lambdas that append to a shared list of strings, send events, and compare the list, so
 * both the choice of listeners and their order show in one comparison. The last test changes the
 * listener list, and then destroys the dispatcher, from inside a running listener.
 */
#include "render/DownloadEvents.h"
#include "render/PanoramaTile.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Sets the type alone and leaves the other fields at their defaults, for tests that look only at
// which listeners run.
DownloadEvent Event(const char* type) {
    DownloadEvent event;
    event.type = type;
    return event;
}

}  // namespace

TEST(PanoramaTileTest, ConstructorKeepsPlacementAndStartsWithNothingLoaded) {
    std::array<double, 12> corners{};
    for (size_t i = 0; i < corners.size(); ++i) corners[i] = 0.5 * static_cast<double>(i);
    // The expected values follow the argument order, so a new constructor parameter shifts the
    // numbers that come after it in this call.
    const PanoramaTile tile(1, 2, 3, 0.25, 4, 5, 6, 99, 7, 8, 9, 10, 11, 12, 256, true, corners);

    EXPECT_EQ(tile.pointX, 1);
    EXPECT_EQ(tile.pointY, 2);
    EXPECT_EQ(tile.pointZ, 3);
    EXPECT_EQ(tile.projectionScale, 0.25);
    EXPECT_EQ(tile.axisX, 4);
    EXPECT_EQ(tile.axisY, 5);
    EXPECT_EQ(tile.axisZ, 6);
    EXPECT_EQ(tile.tilePitch, 7);
    EXPECT_EQ(tile.tileYaw, 8);
    EXPECT_EQ(tile.pitch, 9);
    EXPECT_EQ(tile.yaw, 10);
    EXPECT_EQ(tile.borderPixels, 11);
    EXPECT_EQ(tile.uvInset, 12);
    EXPECT_EQ(tile.width, 256);
    EXPECT_TRUE(tile.wanted);
    EXPECT_EQ(tile.vertexPositions, corners);

    EXPECT_FALSE(tile.shown);
    EXPECT_FALSE(tile.busy);
    EXPECT_FALSE(tile.requestFailed);
    EXPECT_FALSE(tile.bytesReceived);
    EXPECT_FALSE(tile.decodePending);
    EXPECT_FALSE(tile.visible);
    EXPECT_EQ(tile.placeholderState, 0);
    EXPECT_EQ(tile.screenDistance, 0);
    EXPECT_EQ(tile.distanceKey, 0);
    EXPECT_EQ(tile.downloadState, 0);
    EXPECT_EQ(tile.localBytes, 0);
    EXPECT_EQ(tile.downloadedBytes, 0);
    EXPECT_FALSE(tile.imageBytes.has_value());
    EXPECT_FALSE(tile.tileBitmap.has_value());
    ASSERT_TRUE(tile.sprite);
    EXPECT_FALSE(tile.sprite->bitmap);
    EXPECT_EQ(tile.sprite->NumChildren(), 0);

    const PanoramaTile unwanted(0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 128, false, corners);
    EXPECT_FALSE(unwanted.wanted);
}

TEST(DownloadEventsTest, ListenersOfTheTypeRunInOrderAndReachTheDownload) {
    auto* download = reinterpret_cast<ContentDownload*>(0x1000);  // only compared, never used
    DownloadEvents events(download);
    std::vector<std::string> calls;
    events.AddEventListener(DownloadEvents::PROGRESS, [&](const DownloadEvent& event) {
        calls.push_back("p1:" + std::to_string(event.bytesLoaded));
        // The events sent below do not name this dispatcher, so source can equal it only if
        // DispatchEvent fills it in; through it a listener reaches the download.
        EXPECT_EQ(event.source, &events);
        EXPECT_EQ(event.source->download, download);
    });
    events.AddEventListener(DownloadEvents::COMPLETE, [&](const DownloadEvent&) { calls.push_back("c"); });
    events.AddEventListener(DownloadEvents::PROGRESS, [&](const DownloadEvent&) { calls.push_back("p2"); });

    events.DispatchEvent({DownloadEvents::PROGRESS, nullptr, 10, 100, ""});
    events.DispatchEvent(Event(DownloadEvents::COMPLETE));
    events.DispatchEvent({DownloadEvents::ERROR, nullptr, 0, 0, "refused"});  // nobody listens
    // The COMPLETE listener was registered between the two PROGRESS ones, yet "c" comes last: the
    // first dispatch runs just p1 and p2, in the order they were added, and the second runs c. The
    // 10 in "p1:10" is the bytesLoaded of the first event.
    EXPECT_EQ(calls, (std::vector<std::string>{"p1:10", "p2", "c"}));
    EXPECT_TRUE(events.HasEventListener(DownloadEvents::COMPLETE));
    EXPECT_FALSE(events.HasEventListener(DownloadEvents::COPIED));
}

TEST(DownloadEventsTest, ListenersMayChangeTheListOrDropTheDispatcherWhileAnEventIsSent) {
    std::vector<std::string> calls;
    auto events = std::make_unique<DownloadEvents>(nullptr);
    // Captured by reference because the id is known only once the second AddEventListener returns;
    // the first listener reads it later, during the dispatch.
    int second = 0;
    events->AddEventListener(DownloadEvents::ERROR, [&](const DownloadEvent&) {
        calls.push_back("first");
        events->RemoveEventListener(second);
        events->AddEventListener(DownloadEvents::ERROR,
                                 [&](const DownloadEvent&) { calls.push_back("added"); });
    });
    second =
        events->AddEventListener(DownloadEvents::ERROR, [&](const DownloadEvent&) { calls.push_back("x"); });
    events->DispatchEvent(Event(DownloadEvents::ERROR));
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));  // removed before its turn; added after the start

    calls.clear();
    auto dropper = std::make_unique<DownloadEvents>(nullptr);
    // The listener destroys the dispatcher while its DispatchEvent is still running, so the
    // dispatch has to stop without calling "late" or touching its own members again. The reset is
    // the last statement, so the lambda uses none of its captures afterwards.
    dropper->AddEventListener(DownloadEvents::COMPLETE, [&](const DownloadEvent&) {
        calls.push_back("drop");
        dropper.reset();
    });
    dropper->AddEventListener(DownloadEvents::COMPLETE,
                              [&](const DownloadEvent&) { calls.push_back("late"); });
    dropper->DispatchEvent(Event(DownloadEvents::COMPLETE));
    EXPECT_EQ(calls, (std::vector<std::string>{"drop"}));
}
