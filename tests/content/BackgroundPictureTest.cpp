/*
 * Starts the app with a bgr page parameter and pumps the network until the picture fetch has
 * settled, with a decoded picture or with nothing. The pictures come from a scripted local server
 * or a temporary file. Between passes of a loop the launcher is dropped and the state reset before
 * Start, so a picture from the pass before cannot satisfy the next wait.
 */
#include "app/AppTestFixture.h"

#include <filesystem>
#include <unistd.h>

#include "platform/http.h"
#include "platform/image_encoder.h"
#include "support/NetworkPump.h"
#include "support/ScriptedServer.h"

namespace {

class BackgroundPictureTest : public AppTest {
protected:
    static std::string PictureBytes() {
        const auto png = platform::EncodePng(platform::Bitmap(6, 4));
        return std::string(png->begin(), png->end());
    }
    // True means settled, not successful: a stream that ended without a picture counts too, so
    // callers still check backgroundPicture.
    bool WaitForPicture() {
        return PumpUntil(
            [this] { return Viewer().backgroundPicture.has_value() || !Viewer().backgroundStream; });
    }
    ScriptedServer server;
};

TEST_F(BackgroundPictureTest, APictureFromAServerOrAFileReachesTheStartOverlay) {
    server.Serve("/bgr.png", PictureBytes());
    const std::string file = ::testing::TempDir() + "tessaric-bgr-" + std::to_string(::getpid()) + ".png";
    ASSERT_TRUE(platform::fs::WriteFile(file, PictureBytes()).Ok());
    for (const std::string& url : {server.Url("/bgr.png"), "file://" + file}) {
        launcher.reset();
        ResetAll();
        StartParams params;
        params.pageParams = {"bwin", "bgr=" + url};
        Start(params);
        ASSERT_TRUE(WaitForPicture()) << url;
        ASSERT_TRUE(Viewer().backgroundPicture) << url;
        EXPECT_EQ(Viewer().backgroundPicture->Width(), 6);
        EXPECT_EQ(Viewer().backgroundPicture->Height(), 4);
        EXPECT_FALSE(Viewer().backgroundStream);
    }
    // Two passes but one request: the file URL is read without the server.
    EXPECT_EQ(server.RequestCount(), 1);
    std::filesystem::remove(file);
}

TEST_F(BackgroundPictureTest, AFailedFetchReportsNothing) {
    server.Status("/missing.png", 404);
    server.Serve("/not-a-picture.png", "<html>not a picture</html>");
    for (const char* path : {"/missing.png", "/not-a-picture.png"}) {
        launcher.reset();
        ResetAll();
        StartParams params;
        params.pageParams = {"bwin", "bgr=" + server.Url(path)};
        Start(params);
        ASSERT_TRUE(WaitForPicture()) << path;
        // Pumps on so that a late picture or dialog would still be caught.
        PumpFor(30);
        EXPECT_FALSE(Viewer().backgroundPicture) << path;
        EXPECT_FALSE(Shell().activeDialog) << path;
    }
    EXPECT_EQ(server.RequestCount(), 2);
}

}  // namespace
