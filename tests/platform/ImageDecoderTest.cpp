#include "platform/image_decoder.h"

#include "platform/image_encoder.h"
#include "platform/log.h"
#include "platform/result_queue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

using platform::DecodedImage;
using platform::DecodeMode;
using platform::ImageDecoder;
using platform::ResultQueue;

std::vector<uint8_t> Seed(const std::string& name) {
    std::ifstream in(std::string(TESSARIC_TESTS_DIR) + "/fuzz/image_decoder_seeds/" + name, std::ios::binary);
    EXPECT_TRUE(in.good()) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Long lines are kept in two entries; the first holds the line's start.
std::vector<std::string> DecoderLogLines() {
    std::vector<std::string> lines;
    for (const auto& entry : platform::LogEntries()) {
        if (entry.rfind("ImageDecoder: ", 0) == 0) lines.push_back(entry);
    }
    return lines;
}

std::vector<uint8_t> TileJpeg(int w, int h, uint32_t seed) {
    platform::Bitmap bitmap(w, h);
    platform::FillNoise(bitmap, seed);
    return *platform::EncodeJpeg(bitmap, 80);
}

class ImageDecoderTest : public ::testing::Test {
protected:
    void SetUp() override { ResetAll(); }
    void TearDown() override { ResetAll(); }
    static void ResetAll() {
        ImageDecoder::Reset();
        ResultQueue::Reset();
        platform::ClearLog();
        platform::SetLogKeep(true);
    }
};

TEST_F(ImageDecoderTest, FileTable) {
    struct Case {
        const char* file;
        int width;  // 0: an error is expected
        int height;
        const char* reason;  // part of the error
    };
    const Case cases[] = {
        {"baseline.jpg", 40, 30, ""},
        {"progressive.jpg", 40, 30, ""},
        {"gray.jpg", 40, 30, ""},
        {"alpha.png", 2, 2, ""},
        {"rgba16.png", 2, 2, ""},
        {"palette.png", 2, 2, ""},
        {"transparent.gif", 4, 2, ""},
        {"interlaced.gif", 6, 12, ""},
        {"truncated.jpg", 0, 0, "Premature end"},
        {"prefix.jpg", 0, 0, "empty picture (0x0)"},
        {"oversized.jpg", 0, 0, "too large (9000x9000)"},
        {"oversized.png", 0, 0, "too large (9000x9000)"},
        {"oversized.gif", 0, 0, "too large (9000x9000)"},
        {"truncated.png", 0, 0, "PNG"},
        {"truncated.gif", 0, 0, "truncated"},
        {"text.txt", 0, 0, "not a picture"},
        {"empty", 0, 0, "no data"},
    };
    for (const auto& c : cases) {
        const DecodedImage image = platform::DecodeImage(Seed(c.file));
        EXPECT_EQ(image.Ok(), c.width > 0) << c.file << ": " << image.error;
        EXPECT_EQ(image.bitmap.Width(), c.width) << c.file;
        EXPECT_EQ(image.bitmap.Height(), c.height) << c.file;
        EXPECT_NE(image.error.find(c.reason), std::string::npos) << c.file << ": " << image.error;
        if (c.width == 0) {
            const auto log = DecoderLogLines();
            ASSERT_FALSE(log.empty());
            EXPECT_EQ(log.back(), "ImageDecoder: " + image.error);
        }
    }
}

TEST_F(ImageDecoderTest, PixelsArePremultipliedBgra) {
    // Straight alpha in the files: opaque red, white at 128, transparent blue, green at 64.
    for (const char* file : {"alpha.png", "rgba16.png"}) {
        const auto image = platform::DecodeImage(Seed(file));
        ASSERT_TRUE(image.Ok()) << file;
        EXPECT_EQ(image.bitmap.GetPixel(0, 0), 0xFFFF0000u) << file;
        EXPECT_EQ(image.bitmap.GetPixel(1, 0), 0x80808080u) << file;
        EXPECT_EQ(image.bitmap.GetPixel(0, 1), 0x00000000u) << file;
        EXPECT_EQ(image.bitmap.GetPixel(1, 1), 0x40004000u) << file;
    }
    const auto palette = platform::DecodeImage(Seed("palette.png"));
    EXPECT_EQ(palette.bitmap.GetPixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(palette.bitmap.GetPixel(1, 0), 0x00000000u);
    // Bytes in memory are B, G, R, A.
    const uint8_t* red = palette.bitmap.Data();
    EXPECT_EQ(red[0], 0xFF);
    EXPECT_EQ(red[3], 0xFF);
}

TEST_F(ImageDecoderTest, GifFirstFrameTransparencyAndPlacement) {
    const auto plain = platform::DecodeImage(Seed("transparent.gif"));
    ASSERT_TRUE(plain.Ok());
    EXPECT_EQ(plain.bitmap.GetPixel(0, 0), 0u);  // the transparent index
    EXPECT_EQ(plain.bitmap.GetPixel(1, 0), 0xFFFF0000u);
    EXPECT_EQ(plain.bitmap.GetPixel(3, 1), 0u);
    // An interlaced 3 x 8 frame at (1, 2) on a 6 x 12 screen; row r holds colour index r % 4.
    const auto interlaced = platform::DecodeImage(Seed("interlaced.gif"));
    ASSERT_TRUE(interlaced.Ok());
    const uint32_t colours[] = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu};
    for (int r = 0; r < 8; ++r) EXPECT_EQ(interlaced.bitmap.GetPixel(2, 2 + r), colours[r % 4]) << r;
    EXPECT_EQ(interlaced.bitmap.GetPixel(0, 2), 0u);
    EXPECT_EQ(interlaced.bitmap.GetPixel(2, 1), 0u);
    EXPECT_EQ(interlaced.bitmap.GetPixel(2, 10), 0u);
}

TEST_F(ImageDecoderTest, SizeLimits) {
    // The largest stereo tile passes the limits; one more row or column does not.
    EXPECT_TRUE(platform::DecodeImage(TileJpeg(64, 32, 1)).Ok());
    struct Case {
        int w, h;
        bool allowed;
    };
    const Case cases[] = {{8192, 4096, true}, {8192, 4097, false}, {8193, 16, false}, {16, 8193, false}};
    const std::vector<uint8_t> small = Seed("baseline.jpg");
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes = small;
        // Patch the frame header's height and width.
        for (size_t i = 2; i + 9 < bytes.size();) {
            if (bytes[i + 1] == 0xC0) {
                bytes[i + 5] = static_cast<uint8_t>(c.h >> 8);
                bytes[i + 6] = static_cast<uint8_t>(c.h);
                bytes[i + 7] = static_cast<uint8_t>(c.w >> 8);
                bytes[i + 8] = static_cast<uint8_t>(c.w);
                break;
            }
            i += 2 + (bytes[i + 2] << 8 | bytes[i + 3]);
        }
        const auto image = platform::DecodeImage(bytes);
        // An allowed size gets past the limits and then fails on the short scan data.
        EXPECT_EQ(image.error.find("too large") == std::string::npos, c.allowed) << c.w << "x" << c.h;
        EXPECT_FALSE(image.Ok());
    }
}

TEST_F(ImageDecoderTest, EveryPrefixOfAJpegFails) {
    const std::vector<uint8_t> whole = TileJpeg(32, 32, 5);
    for (size_t n = 0; n < whole.size(); ++n) {
        ASSERT_FALSE(platform::DecodeImageQuietly(std::span(whole.data(), n)).Ok()) << n;
    }
    EXPECT_TRUE(platform::DecodeImageQuietly(whole).Ok());
}

TEST_F(ImageDecoderTest, CompletionArrivesOnTheFrameThread) {
    const std::thread::id frameThread = std::this_thread::get_id();
    int good = 0;
    int bad = 0;
    for (int i = 0; i < 8; ++i) {
        ImageDecoder::Submit(i == 3 ? std::vector<uint8_t>{1, 2, 3} : TileJpeg(64, 64, i),
                             [&](DecodedImage&& r) {
                                 EXPECT_EQ(std::this_thread::get_id(), frameThread);
                                 (r.Ok() ? good : bad)++;
                             });
    }
    EXPECT_EQ(good + bad, 0);  // only a poll delivers
    while (good + bad < 8) ResultQueue::Poll(true);
    EXPECT_EQ(good, 7);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(ImageDecoder::Pending(), 0);
    EXPECT_EQ(ResultQueue::Outstanding(), 0);
    EXPECT_EQ(DecoderLogLines(), std::vector<std::string>{"ImageDecoder: not a picture (3 bytes)"});
}

TEST_F(ImageDecoderTest, DeterministicModeDeliversEverythingInOrderAtTheNextPoll) {
    ImageDecoder::SetMode(DecodeMode::DETERMINISTIC);
    ImageDecoder::SetWorkerCount(4);
    std::vector<int> order;
    // Large pictures first, so that later small ones finish earlier on other workers.
    for (int i = 0; i < 12; ++i) {
        const int side = i < 4 ? 1024 : 16;
        ImageDecoder::Submit(TileJpeg(side, side, i), [&order, i](DecodedImage&& r) {
            EXPECT_TRUE(r.Ok());
            order.push_back(i);
        });
    }
    ResultQueue::Poll(true);
    ASSERT_EQ(order.size(), 12u);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(order[static_cast<size_t>(i)], i);
}

// A turn runs its share of decoded pictures by their pixels, in order, and at least one however large; other
// results are not held back by them.
TEST_F(ImageDecoderTest, ATurnTakesItsShareOfDecodedPicturesByTheirPixels) {
    ImageDecoder::SetMode(DecodeMode::DETERMINISTIC);
    std::vector<int> order;
    // 64 x 64 pictures weigh 4096 pixels each; the 128 x 128 one four of them.
    const int sides[] = {64, 64, 64, 128, 64, 64};
    for (int i = 0; i < 6; ++i) {
        ImageDecoder::Submit(TileJpeg(sides[i], sides[i], static_cast<uint32_t>(i)),
                             [&order, i](DecodedImage&&) { order.push_back(i); });
    }
    bool other = false;
    ResultQueue::ExpectResult();
    ResultQueue::Post([&other] { other = true; });
    const platform::PacedShare share{3 * 4096, 0};
    EXPECT_EQ(ResultQueue::Poll(true, share), 4);
    EXPECT_TRUE(other);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(ResultQueue::Waiting(), 3);
    // The large one alone goes over the share; it still runs, and ends the turn.
    EXPECT_EQ(ResultQueue::Poll(true, {2 * 4096, 0}), 1);
    EXPECT_EQ(order.back(), 3);
    // Without a share everything left runs.
    EXPECT_EQ(ResultQueue::Poll(true), 2);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(ResultQueue::Waiting(), 0);
}

TEST_F(ImageDecoderTest, ManualModeCompletesOneByOne) {
    ImageDecoder::SetMode(DecodeMode::MANUAL);
    std::vector<int> done;
    for (int i = 0; i < 3; ++i) {
        ImageDecoder::Submit(TileJpeg(16, 16, i), [&done, i](DecodedImage&& r) {
            EXPECT_TRUE(r.Ok());
            done.push_back(i);
        });
    }
    // Nothing runs by itself, and a waiting poll does not wait for jobs nobody will complete.
    EXPECT_EQ(ResultQueue::Poll(true), 0);
    EXPECT_EQ(ImageDecoder::Pending(), 3);
    ASSERT_TRUE(ImageDecoder::CompleteNext());
    EXPECT_TRUE(done.empty());  // results still go through the poll
    ResultQueue::Poll();
    EXPECT_EQ(done, std::vector<int>{0});
    ASSERT_TRUE(ImageDecoder::CompleteNext());
    ASSERT_TRUE(ImageDecoder::CompleteNext());
    EXPECT_FALSE(ImageDecoder::CompleteNext());
    ResultQueue::Poll();
    EXPECT_EQ(done, (std::vector<int>{0, 1, 2}));
}

TEST_F(ImageDecoderTest, LeavingManualModeHandsWaitingJobsToThePool) {
    ImageDecoder::SetMode(DecodeMode::MANUAL);
    int done = 0;
    for (int i = 0; i < 4; ++i)
        ImageDecoder::Submit(TileJpeg(16, 16, i), [&done](DecodedImage&&) { ++done; });
    ImageDecoder::SetMode(DecodeMode::DETERMINISTIC);
    ResultQueue::Poll(true);
    EXPECT_EQ(done, 4);
}

TEST_F(ImageDecoderTest, ShutdownDropsWaitingJobsWithoutLeavingAPollWaiting) {
    ImageDecoder::SetWorkerCount(1);
    const std::vector<uint8_t> large = TileJpeg(1024, 1024, 9);
    int done = 0;
    for (int i = 0; i < 30; ++i) ImageDecoder::Submit(large, [&done](DecodedImage&&) { ++done; });
    ImageDecoder::Shutdown();
    ResultQueue::Poll(true);  // must not block
    EXPECT_LT(done, 30);
    EXPECT_EQ(ImageDecoder::Pending(), 0);
    EXPECT_EQ(ResultQueue::Outstanding(), 0);
    // The pool starts again on the next job.
    bool again = false;
    ImageDecoder::Submit(TileJpeg(16, 16, 1), [&again](DecodedImage&& r) { again = r.Ok(); });
    ResultQueue::Poll(true);
    EXPECT_TRUE(again);
}

TEST_F(ImageDecoderTest, WorkerCount) {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    EXPECT_EQ(ImageDecoder::DefaultWorkerCount(), std::clamp(cores - 1, 1, 4));
    ImageDecoder::SetWorkerCount(2);
    EXPECT_EQ(ImageDecoder::WorkerCount(), 2);
    ImageDecoder::SetWorkerCount(0);
    EXPECT_EQ(ImageDecoder::WorkerCount(), ImageDecoder::DefaultWorkerCount());
}

}  // namespace
