#pragma once
// Shared set-up of the viewer tests: every class-wide state they touch starts fresh, and the screen, the
// profile codec and the outgoing calls are scripted.

#include "platform/log.h"
#include "ui/Localizer.h"
#include "viewer/CardboardParams.h"
#include "viewer/ViewerConfig.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }

    static void ResetAll() {
        ViewerConfig::Reset();
        CardboardParams::Reset();
        Localizer::Reset();
        Localizer::state.language = Localizer::LANGUAGE_ENGLISH;
        platform::SetLogKeep(true);
        platform::ClearLog();
    }

    static void SetScreen(int width, int height, double dpi, bool rotated = false) {
        ViewerConfig::rendererFacts.screenWidth = width;
        ViewerConfig::rendererFacts.screenHeight = height;
        ViewerConfig::rendererFacts.screenDpi = dpi;
        ViewerConfig::rendererFacts.viewRotated = rotated;
        ViewerConfig::rendererFacts.viewWidth = rotated ? height : width;
    }

    static double PixelsPerMetre(double dpi) { return dpi * 100 / 2.54; }

    // Counts the menu rebuilds and transient-view drops that ViewerConfig asks for.
    void CountOutgoingCalls() {
        rebuilds = 0;
        drops = 0;
        ViewerConfig::calls.rebuildViewerItems = [this](bool flag) {
            ++rebuilds;
            EXPECT_FALSE(flag);
        };
        ViewerConfig::calls.dropTransientViews = [this] { ++drops; };
    }

    static bool LogContains(const std::string& part) {
        for (const std::string& entry : platform::LogEntries()) {
            if (entry.find(part) != std::string::npos) {
                return true;
            }
        }
        return false;
    }

    int rebuilds = 0;
    int drops = 0;
};
