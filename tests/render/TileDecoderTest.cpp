/*
 * Follows encoded pictures through the decoder to its callbacks, with every step triggered by the
 * test. DecodeBytes queues the work, CompleteNext finishes one waiting decode, and polling the
 * result queue hands the outcome to onComplete or onError. The tests cover the labels carried
 * along, decoders destroyed before or during their report, and work left over from an earlier
 * session. The image decoder and the queue are shared by the process, so the fixture resets both
 * around each test.
 */
#include "render/TileDecoder.h"

#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/log.h"
#include "platform/result_queue.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Returns an empty string if encoding fails, which would then surface as a decode error in the
// test using it.
std::string JpegOf(int width, int height) {
    platform::Bitmap bitmap(width, height);
    bitmap.Fill(0xFF3366CC);
    const auto jpeg = platform::EncodeJpeg(bitmap, 90);
    return jpeg ? std::string(jpeg->begin(), jpeg->end()) : std::string();
}

TileBytes Shared(std::string bytes) {
    return std::make_shared<const std::string>(std::move(bytes));
}

class TileDecoderTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::ImageDecoder::Reset();
        platform::ResultQueue::Reset();
        // In manual mode a decode waits until CompleteNext is called, so a test can act between
        // the request and the result.
        platform::ImageDecoder::SetMode(platform::DecodeMode::MANUAL);
    }
    void TearDown() override {
        platform::ImageDecoder::Reset();
        platform::ResultQueue::Reset();
    }
    // Finishes the waiting decodes until CompleteNext returns false, then polls once, so callbacks
    // run after all of them are done.
    static void CompleteAll() {
        while (platform::ImageDecoder::CompleteNext()) {
        }
        platform::ResultQueue::Poll();
    }
};

TEST_F(TileDecoderTest, ReportsThePictureOrTheReasonWithItsLabels) {
    TileDecoder tile(3, 117, 42);
    TileDecoder logo(0, 2999, 42);
    TileDecoder broken(2, 5, 41);
    std::vector<std::string> reports;
    const auto complete = [&](TileDecoder& decoder, platform::Bitmap& picture) {
        reports.push_back("ok " + std::to_string(decoder.level) + "/" + std::to_string(decoder.index) + "/" +
                          std::to_string(decoder.sessionId) + " " + std::to_string(picture.Width()) + "x" +
                          std::to_string(picture.Height()));
    };
    const auto error = [&](TileDecoder& decoder, const std::string& reason) {
        reports.push_back("error " + std::to_string(decoder.index) + (reason.empty() ? " no reason" : ""));
    };
    // All three share the same callbacks; the decoder passed in tells the reports apart.
    for (TileDecoder* decoder : {&tile, &logo, &broken}) {
        decoder->onComplete = complete;
        decoder->onError = error;
    }
    // The sides differ so that a swapped width and height would show in the "256x128" report.
    tile.DecodeBytes(Shared(JpegOf(256, 128)));
    logo.DecodeBytes(Shared(JpegOf(64, 32)));
    broken.DecodeBytes(Shared("not a picture"));
    EXPECT_TRUE(tile.Decoding());
    EXPECT_TRUE(reports.empty());  // nothing before the frame loop polls

    CompleteAll();
    // Reports come in the order of the requests. The plain "error 5" also proves that a reason was
    // given, as an empty one would add " no reason".
    EXPECT_EQ(reports, (std::vector<std::string>{"ok 3/117/42 256x128", "ok 0/2999/42 64x32", "error 5"}));
    EXPECT_FALSE(tile.Decoding());
}

TEST_F(TileDecoderTest, ResultsForADestroyedDecoderAreDropped) {
    int reports = 0;
    auto decoder = std::make_unique<TileDecoder>(1, 2, 3);
    decoder->onComplete = [&](TileDecoder&, platform::Bitmap&) { ++reports; };
    decoder->DecodeBytes(Shared(JpegOf(16, 16)));
    // Destroyed while its decode still waits, so completing it later must not reach the callback,
    // whose count would then become 2.
    decoder.reset();

    // A listener may destroy its own decoder.
    auto self = std::make_unique<TileDecoder>(1, 3, 3);
    self->onComplete = [&](TileDecoder&, platform::Bitmap&) {
        ++reports;
        // The decoder reference dangles from here on, so nothing may follow that uses it.
        self.reset();
    };
    self->DecodeBytes(Shared(JpegOf(16, 16)));
    CompleteAll();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(self, nullptr);
}

TEST_F(TileDecoderTest, DecodesOfAnEndedVisitAreSkippedBeforeTheyRun) {
    std::vector<std::string> reports;
    const auto complete = [&](TileDecoder& decoder, platform::Bitmap&) {
        reports.push_back("ok " + std::to_string(decoder.sessionId));
    };
    const auto error = [&](TileDecoder& decoder, const std::string&) {
        reports.push_back("error " + std::to_string(decoder.sessionId));
    };
    TileDecoder old(0, 1, 4);
    TileDecoder current(0, 1, 5);
    for (TileDecoder* decoder : {&old, &current}) {
        decoder->onComplete = complete;
        decoder->onError = error;
        decoder->DecodeBytes(Shared(JpegOf(16, 16)));
    }
    platform::SetLogKeep(true);
    platform::ClearLog();
    // Both decodes are already queued when the generation rises to 5. Session 4 is below it and is
    // skipped, session 5 equals it and still runs.
    platform::ImageDecoder::SetGeneration(5);
    platform::ImageDecoder::SetGeneration(3);  // generations only rise
    EXPECT_EQ(platform::ImageDecoder::Generation(), 5);
    CompleteAll();
    // A skipped decode still calls onError, so its owner learns that no picture will come.
    EXPECT_EQ(reports, (std::vector<std::string>{"error 4", "ok 5"}));
    EXPECT_TRUE(platform::LogEntries().empty());  // a skipped decode is no failure worth a line
    // Turned off here because this fixture's TearDown does not touch the log.
    platform::SetLogKeep(false);
}

}  // namespace
