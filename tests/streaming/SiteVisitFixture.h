#pragma once
// A fresh viewer with a laid-out tile pyramid, on freshly reset class-wide state, for the tests of the site
// visit's requests, decodes and level of detail. Decodes wait in the decoding service's manual mode until a
// test completes them; the stage is headless.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/FrameClock.h"
#include "fixture/SiteStreamFeeder.h"
#include "menu/MenuScreen.h"
#include "platform/PlatformFixture.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "render/GpuRenderer.h"
#include "render/PanoramaTile.h"
#include "ui/MessageDialog.h"
#include "viewer/ViewerConfig.h"

class SiteVisitTest : public ::testing::Test {
public:
    static constexpr int SESSION = 7;
    static constexpr int STAGE_WIDTH = 1920;
    static constexpr int STAGE_HEIGHT = 1080;

protected:
    void SetUp() override {
        ResetAll();
        platform::Stage::Install(std::make_unique<platform::HeadlessStage>(STAGE_WIDTH, STAGE_HEIGHT));
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
        platform::SetLogKeep(true);
        holder.emplace(nullptr);
        viewer().siteUrl = "file:///content/plume-mobile/360_FIXTURE/";
        viewer().sessionId = SESSION;
        viewer().wantGpu = true;  // the GPU path, with no renderer behind it: only the visit's records move
    }
    void TearDown() override {
        holder.reset();
        ResetAll();
    }
    static void ResetAll() {
        ResetPlatform();
        SiteStreamFeeder::ResetVisitState();
        MenuScreen::Reset();
        MessageDialog::Reset();
        ContentDownload::Reset();
        ContentStorage::Reset();
    }

    PanoramaViewer& viewer() { return *holder; }

    // The pyramid a site header lays out: segments of tilePixels at level 0, levelCount levels, the levels
    // below wholeLevelCount fetched whole, levels 1 up to firstFullLevel skipped. Level 0 is being filled.
    void MakePyramid(int segments, int tilePixels, int levelCount, int firstFullLevel, int wholeLevelCount) {
        PanoramaViewer& v = viewer();
        GpuRenderer::segmentCount = segments;
        v.levelCount = levelCount;
        v.level0Width = segments * tilePixels;
        v.startWidth = v.level0Width;
        v.maxWidth = v.level0Width << (levelCount - 1);
        PanoramaViewer::visit.wholeLevelCount = wholeLevelCount;
        PanoramaViewer::visit.firstFullLevel = firstFullLevel;
        // New records are not wanted yet, as when a header lays them out before level 0 is entered.
        v.decodeImmediately = false;
        v.ResetLevels(firstFullLevel);
        v.BuildTileGrid();
        v.decodeImmediately = true;
        v.currentLevel = v.shownLevel = 0;
        v.currentLevelTiles = v.levels[0];
        v.levelWidth = v.level0Width;
    }

    PanoramaTile& Tile(int level, int index) { return *(*viewer().levels.at(level)).at(index); }
    int TileCount() { return static_cast<int>(viewer().levels.at(0)->size()); }

    // Marks every tile of a level shown, as decoded pictures would.
    void ShowLevel(int level) {
        for (const auto& tile : *viewer().levels.at(level)) tile->shown = true;
        viewer().levelStats.at(level).tilesDone = static_cast<int>(viewer().levels.at(level)->size());
    }

    // A kept log line that holds the text.
    static bool Logged(const std::string& text) {
        for (const std::string& line : platform::LogEntries()) {
            if (line.find(text) != std::string::npos) return true;
        }
        return false;
    }

    // Bytes as the parser hands them on: shared.
    static TileBytes Shared(std::string bytes) {
        return std::make_shared<const std::string>(std::move(bytes));
    }
    static std::string Jpeg(int width, int height, uint32_t colour = 0xFF3366CC) {
        platform::Bitmap bitmap(width, height);
        bitmap.Fill(colour);
        const auto jpeg = platform::EncodeJpeg(bitmap, 90);
        return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
    }

    // Runs every waiting decode and hands the results over, as the frame loop's poll does.
    static void CompleteDecodes() {
        while (platform::ImageDecoder::CompleteNext()) {
        }
        platform::ResultQueue::Poll();
    }

    std::optional<PanoramaViewer> holder;
};
