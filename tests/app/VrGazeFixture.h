#pragma once
// A viewer in VR with head control over an open site (the scene ready), without start-up, its calls into
// other components recorded: the gaze step is run on a virtual clock with the head set directly.

#include <algorithm>
#include <string>

#include "app/InputFixture.h"
#include "render/GpuTexture.h"

class VrGazeTest : public InputTest {
protected:
    void SetUp() override {
        InputTest::SetUp();
        GpuRenderer::vrMode = true;
        GpuRenderer::viewWidth = WIDTH;
        GpuRenderer::viewHeight = HEIGHT;
        GpuRenderer::missingTiles = 0;
        GpuRenderer::drawLevel = 1;
        Shell().cameraMode = std::string(PanoramaViewer::CAMERA_MODE_HEAD);
        ViewerConfig::vrMenuTileSize = TILE;
        ViewerConfig::fovBelow = 40;
        ViewerConfig::eyeViewportHeight = 500;
        FrameClock::state.targetFrameRate = 60;
        viewer->siteUrl = "http://s/360_A/";
        OpenTileTable();
    }

    static void Look(double yaw, double pitch) {
        Shell().viewYaw = yaw;
        Shell().viewPitch = pitch;
    }
    void StepAt(int ms) {
        SetNow(ms);
        viewer->VrGazeStep();
    }
    // Steps of 100 ms from `from` up to and including `to`; the clock ms of the first step whose log grew by
    // a line starting with `call`, or -1.
    int FiringTime(int from, int to, const std::string& call) {
        for (int t = from; t <= to; t += 100) {
            const size_t before = calls->log.size();
            StepAt(t);
            for (size_t i = before; i < calls->log.size(); ++i) {
                if (calls->log[i].starts_with(call)) return t;
            }
        }
        return -1;
    }
    // One hotspot of the site to panorama `target`, gazed.
    static void GazeHotspot(const std::string& target) {
        Hotspot hotspot;
        hotspot.targetPanoramaId = target;
        hotspot.hotspotYaw = 40;
        hotspot.hotspotPitch = 10;
        hotspot.arrivalYaw = -30;
        hotspot.arrivalPitch = 5;
        hotspot.arrivalZoom = 60;
        PanoramaViewer::visit.siteHotspots = std::vector<Hotspot>{hotspot};
        PanoramaViewer::visit.hoveredHotspot = 0;
    }

    static constexpr int TILE = 250;
};
