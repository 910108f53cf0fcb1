#include "content/DownloadEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

DownloadEvent Event(const char* type) {
    DownloadEvent event;
    event.type = type;
    return event;
}

}  // namespace

TEST(DownloadEventsTest, ListenersOfTheTypeRunInOrderAndReachTheDownload) {
    auto* download = reinterpret_cast<ContentDownload*>(0x1000);  // only compared, never used
    DownloadEvents events(download);
    std::vector<std::string> calls;
    events.AddEventListener(DownloadEvents::PROGRESS, [&](const DownloadEvent& event) {
        calls.push_back("p1:" + std::to_string(event.bytesLoaded));
        EXPECT_EQ(event.source, &events);
        EXPECT_EQ(event.source->download, download);
    });
    events.AddEventListener(DownloadEvents::COMPLETE, [&](const DownloadEvent&) { calls.push_back("c"); });
    events.AddEventListener(DownloadEvents::PROGRESS, [&](const DownloadEvent&) { calls.push_back("p2"); });

    events.DispatchEvent({DownloadEvents::PROGRESS, nullptr, 10, 100, ""});
    events.DispatchEvent(Event(DownloadEvents::COMPLETE));
    events.DispatchEvent({DownloadEvents::ERROR, nullptr, 0, 0, "refused"});  // nobody listens
    EXPECT_EQ(calls, (std::vector<std::string>{"p1:10", "p2", "c"}));
    EXPECT_TRUE(events.HasEventListener(DownloadEvents::COMPLETE));
    EXPECT_FALSE(events.HasEventListener(DownloadEvents::COPIED));
}

TEST(DownloadEventsTest, ListenersMayChangeTheListOrDropTheDispatcherWhileAnEventIsSent) {
    std::vector<std::string> calls;
    auto events = std::make_unique<DownloadEvents>(nullptr);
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
    dropper->AddEventListener(DownloadEvents::COMPLETE, [&](const DownloadEvent&) {
        calls.push_back("drop");
        dropper.reset();
    });
    dropper->AddEventListener(DownloadEvents::COMPLETE,
                              [&](const DownloadEvent&) { calls.push_back("late"); });
    dropper->DispatchEvent(Event(DownloadEvents::COMPLETE));
    EXPECT_EQ(calls, (std::vector<std::string>{"drop"}));
}
