#pragma once
// Resets every class-wide state of the platform layer that the platform tests touch, before and after each
// test. HTTP never goes through a proxy in tests.

#include <gtest/gtest.h>

#include "platform/barcode.h"
#include "platform/context_menu.h"
#include "platform/device_extension.h"
#include "platform/display_list.h"
#include "platform/file_write_async.h"
#include "platform/filesystem.h"
#include "platform/frame_dump.h"
#include "platform/image_decoder.h"
#include "platform/http.h"
#include "platform/log.h"
#include "platform/options.h"
#include "platform/page_bridge.h"
#include "platform/page_params.h"
#include "platform/result_queue.h"
#include "platform/script.h"
#include "platform/sensors.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "platform/system_info.h"
#include "platform/system_open.h"
#include "platform/timers.h"

inline void ResetPlatform() {
    platform::Stage::Reset();
    platform::PageBridge::Reset();
    platform::ContextMenus::Reset();
    platform::Timers::Reset();
    platform::Accelerometer::Reset();
    platform::Gyroscope::Reset();
    platform::PageParams::Reset();
    platform::SystemInfo::Reset();
    platform::SystemOpen::Reset();
    platform::Http::Reset();
    platform::SoundService::Reset();
    platform::Http::Configure({.noProxy = "*"});  // tests reach 127.0.0.1 only, never through a proxy
    platform::NetworkMonitor::Reset();
    platform::NetworkChange::Reset();
    // The decoder and the writer first: they post into the result queue until they are done.
    platform::ImageDecoder::Reset();
    platform::fs::FinishAsyncWrites();
    platform::fs::FinishTreeMoves();
    platform::ResultQueue::Reset();
    platform::Barcode::Reset();
    platform::FrameDump::Reset();
    platform::DisplayList::Reset();
    platform::Options::Reset();
    platform::ScriptCommands::Reset();
    platform::fs::ResetRoots();
    platform::fs::ResetTestHooks();
    platform::SetLogKeep(false);
    platform::SetLogToStderr(false);
    platform::ClearLog();
}

class PlatformTest : public ::testing::Test {
protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { ResetPlatform(); }
};
