// Profile URLs: which are taken, which are refused with which message, the dialog each refusal leaves in the
// settings screen's slot, and the app's copy that a taken one writes.
#include "ProfileFixture.h"

#include <optional>

namespace {

using CP = CardboardParams;

class ProfileUrlTest : public ProfileFixture {};

const std::string LANDING_TEXT(CP::LANDING_PROFILE_TEXT);

TEST_F(ProfileUrlTest, UrlsTakenAndRefused) {
    struct Case {
        std::string url;
        std::string_view message;  // empty: taken
        std::string shown;         // the URL the dialog names, when it is not the one given
    };
    const std::string profile = "http://google.com/cardboard/cfg?p=" + LANDING_TEXT;
    const Case cases[] = {
        {"http://g.co/cardboard", {}, {}},
        {"https://vr.google.com/cardboard/", {}, {}},
        {"https://www.google.com/get/cardboard/", {}, {}},
        // A landing page that differs in one character goes through the remaining steps unchanged.
        {"http://g.co/cardboard/", CP::CONFIRM_NOT_RECOGNIZED, {}},
        {"https://vr.google.com/cardboard//", CP::CONFIRM_NO_PARAMS, {}},
        {"https://www.google.com/get/cardboard/x", CP::CONFIRM_NO_PARAMS, {}},
        {profile, {}, {}},
        {"https://google.com/cardboard/cfg?p=" + LANDING_TEXT, {}, {}},
        {"http://vr.google.com/cardboard/cfg?p=" + LANDING_TEXT, {}, {}},  // a subdomain of the service
        {"http://example.com/cardboard/cfg?p=" + LANDING_TEXT, CP::CONFIRM_NOT_RECOGNIZED, {}},
        {"ftp://google.com/cardboard/cfg?p=" + LANDING_TEXT, CP::CONFIRM_NOT_RECOGNIZED, {}},
        {"http://google.com/cfg?p=" + LANDING_TEXT, CP::CONFIRM_NOT_RECOGNIZED, {}},
        {"http://google.com/cardboard/cfg?q=" + LANDING_TEXT, CP::CONFIRM_NO_PARAMS, {}},
        {profile + "=", CP::CONFIRM_CHAR_ERROR, {}},
        {profile + "&x=1", CP::CONFIRM_CHAR_ERROR, {}},
        {"http://google.com/cardboard/cfg?p=_____", CP::CONFIRM_PARSE_ERROR, {}},  // a cut varint
        {"http://google.com/cardboard/cfg?p=" + std::string(70000, 'A'), CP::CONFIRM_PARSE_ERROR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.substr(0, 80));
        FreshProfileState();
        std::filesystem::remove_all(work / "storage");
        CP::paramsValid = false;
        const MessageDialog* earlier = PutEarlierDialog();
        const bool taken = CP::ParseProfileUrl(c.url);
        EXPECT_EQ(taken, c.message.empty());
        if (taken) {
            EXPECT_EQ(Slot(), earlier) << "success shows nothing";
            EXPECT_EQ(Slot()->message, "earlier");
            EXPECT_EQ(CP::vendor, "Google, Inc.");
            EXPECT_EQ(CP::primaryButton, CP::BUTTON_MAGNET);
            EXPECT_TRUE(CP::paramsValid);
        } else {
            ExpectErrorDialog(UrlError(c.message, c.url));
            EXPECT_FALSE(CP::paramsValid);
            EXPECT_FALSE(std::filesystem::exists(AppCopy()));
        }
    }
}

TEST_F(ProfileUrlTest, DialogTextsAreLocalized) {
    const std::string url = "http://example.com/cardboard/cfg?p=AAAA";
    EXPECT_FALSE(CP::ParseProfileUrl(url));
    ExpectErrorDialog("ERROR: Not recognized as a viewer URL!\n\n" + url);
    Localizer::state.language = Localizer::LANGUAGE_TURKISH;
    EXPECT_FALSE(CP::ParseProfileUrl("http://google.com/cardboard/cfg"));
    ExpectErrorDialog("HATA: Adres gözlük parametreleri içermiyor!\n\nhttp://google.com/cardboard/cfg");

    // No URL: false, and nothing shown.
    SettingsScreen::Reset();
    EXPECT_FALSE(CP::ParseProfileUrl(""));
    EXPECT_EQ(Slot(), nullptr);
}

TEST_F(ProfileUrlTest, TakenUrlWritesTheAppCopy) {
    ProfileBytes message = ForeignViewer("Maker", "Model");
    const std::string url = CP::ProfileUrlPrefix() + CP::EncodeBase64Url(message.bytes);
    ASSERT_TRUE(CP::ParseProfileUrl(url));
    EXPECT_EQ(CP::model, "Model");
    EXPECT_EQ(CP::interLensDistance, AsFloat(0.064));
    // The payload as the URL carries it: the message, and a zero byte where the text has spare bits.
    message.Text(10, "Maker");
    ASSERT_NE(message.bytes.size() % 3, 0u);
    const std::string spare = CP::ProfileUrlPrefix() + CP::EncodeBase64Url(message.bytes);
    ASSERT_TRUE(CP::ParseProfileUrl(spare));
    ProfileBytes payload = message;
    payload.Raw({0x00});
    EXPECT_EQ(ReadFile(AppCopy()), payload.StoredText());

    // The copy reads back as the same profile.
    CP::Reset();
    ASSERT_TRUE(CP::ReadProfileFile(AppCopy()));
    EXPECT_EQ(CP::model, "Model");

    // A storage that cannot take the copy changes nothing of the answer.
    platform::fs::InjectFault(platform::fs::Fault::Write);
    std::filesystem::remove(AppCopy());
    EXPECT_TRUE(CP::ParseProfileUrl(url));
    EXPECT_FALSE(std::filesystem::exists(AppCopy()));
}

TEST_F(ProfileUrlTest, TheServiceHostIsASetting) {
    CP::profileHosts.service = "127.0.0.1:8080";
    EXPECT_EQ(CP::ProfileUrlPrefix(), "http://127.0.0.1:8080/cardboard/cfg?p=");
    EXPECT_TRUE(CP::ParseProfileUrl("http://127.0.0.1:8080/cardboard/cfg?p=" + LANDING_TEXT));
    EXPECT_FALSE(CP::ParseProfileUrl("http://google.com/cardboard/cfg?p=" + LANDING_TEXT));
    // The landing pages stand for the built-in viewer on the service in use.
    EXPECT_TRUE(CP::ParseProfileUrl("http://g.co/cardboard"));
}

}  // namespace
