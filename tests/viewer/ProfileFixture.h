#pragma once
// Shared set-up of the profile codec tests: the viewer tests' fresh state plus a storage folder of the test's
// own (with its device storage), the scriptable sensor extension, HTTP without a proxy and an empty settings
// screen slot. Messages are written byte by byte with ProfileBytes, never with the codec's own encoder.

#include "ViewerFixture.h"

#include "content/FrameClock.h"
#include "menu/MenuScreen.h"
#include "menu/SettingsScreen.h"
#include "platform/device_extension.h"
#include "platform/filesystem.h"
#include "platform/http.h"
#include "ui/MessageDialog.h"

#include <unistd.h>

#include <bit>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A profile message written by hand, field by field, and its stored form.
struct ProfileBytes {
    std::vector<uint8_t> bytes;

    ProfileBytes& Varint(uint64_t value) {
        while (value >= 0x80) {
            bytes.push_back(static_cast<uint8_t>(value | 0x80));
            value >>= 7;
        }
        bytes.push_back(static_cast<uint8_t>(value));
        return *this;
    }
    ProfileBytes& Raw(std::initializer_list<uint8_t> raw) {
        bytes.insert(bytes.end(), raw.begin(), raw.end());
        return *this;
    }
    ProfileBytes& Float(float value) {
        const auto bits = std::bit_cast<uint32_t>(value);
        return Raw({static_cast<uint8_t>(bits), static_cast<uint8_t>(bits >> 8),
                    static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 24)});
    }
    ProfileBytes& Text(uint64_t tag, std::string_view text) {
        Varint(tag).Varint(text.size());
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    ProfileBytes& FloatField(uint64_t tag, float value) { return Varint(tag).Float(value); }
    ProfileBytes& VarintField(uint64_t tag, uint64_t value) { return Varint(tag).Varint(value); }
    ProfileBytes& Packed(uint64_t tag, std::initializer_list<float> values) {
        Varint(tag).Varint(values.size() * 4);
        for (float value : values) Float(value);
        return *this;
    }

    // The sentinel 35 58 7A 2B, the payload length big-endian, the payload.
    [[nodiscard]] std::vector<uint8_t> Stored() const {
        const auto n = static_cast<uint32_t>(bytes.size());
        std::vector<uint8_t> out;
        out.reserve(8 + bytes.size());
        for (uint8_t b : {0x35, 0x58, 0x7A, 0x2B}) out.push_back(b);
        for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(n >> shift));
        for (uint8_t b : bytes) out.push_back(b);
        return out;
    }
    [[nodiscard]] std::string StoredText() const {
        const std::vector<uint8_t> stored = Stored();
        return std::string(stored.begin(), stored.end());
    }
};

// A small foreign viewer: vendor, model, the two distances and the alignment.
inline ProfileBytes ForeignViewer(std::string_view vendor, std::string_view model, float interLens = 0.064f) {
    ProfileBytes p;
    p.Text(10, vendor).Text(18, model).FloatField(29, 0.039f).FloatField(37, interLens);
    p.Packed(42, {50, 50, 45, 45}).VarintField(88, 0).FloatField(53, 0.036f).Packed(58, {0.3f, 0.1f});
    p.VarintField(80, 0).VarintField(96, 2);
    return p;
}

// The double a float field decodes to.
inline double AsFloat(double value) {
    return static_cast<double>(static_cast<float>(value));
}

class ProfileFixture : public ViewerFixture {
protected:
    void SetUp() override {
        ViewerFixture::SetUp();
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        work = std::filesystem::path(tmp ? tmp : "/tmp") /
               ("profile-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(work);
        std::filesystem::create_directories(work);
        FreshProfileState();
    }

    // The codec, the slot, HTTP and the extension back to their start, on the test's storage folder.
    void FreshProfileState() {
        ResetProfileState();
        platform::fs::RootOptions roots;
        roots.dataDir = (work / "app").string();
        roots.storageDir = (work / "storage").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(roots).has_value());
        auto extension = std::make_unique<platform::ScriptableDeviceExtension>("", false);
        ext = extension.get();
        platform::Gyroscope::Install(std::move(extension));
    }

    void TearDown() override {
        ResetProfileState();
        ViewerFixture::TearDown();
        std::filesystem::remove_all(work);
    }

    static void ResetProfileState() {
        CardboardParams::Reset();
        SettingsScreen::Reset();
        MenuScreen::Reset();
        MessageDialog::Reset();
        FrameClock::Reset();
        platform::Gyroscope::Reset();
        platform::Http::Reset();
        platform::Http::Configure({.noProxy = "*"});  // 127.0.0.1 only, never through a proxy
        platform::fs::ResetRoots();
        platform::fs::ResetTestHooks();
    }

    static MessageDialog* Slot() { return SettingsScreen::state.activeDialog.get(); }

    // Something already in the slot, which the codec's dialog must replace.
    static MessageDialog* PutEarlierDialog() {
        SettingsScreen::state.activeDialog = std::make_unique<MessageDialog>(1, "earlier", true, 1);
        return Slot();
    }

    // The codec's error dialog: the text, Cancel only, four lines, an opaque panel.
    static void ExpectErrorDialog(const std::string& text) {
        const MessageDialog* dialog = Slot();
        ASSERT_NE(dialog, nullptr) << "no dialog for " << text;
        EXPECT_EQ(dialog->message, text);
        EXPECT_FALSE(dialog->HasOkButton());
        EXPECT_TRUE(dialog->cancelLabel.has_value());
        EXPECT_EQ(dialog->lineCount, 4);
        EXPECT_EQ(dialog->panelAlpha, 1);
    }

    static std::string UrlError(std::string_view message, const std::string& url) {
        return Localizer::Translate(message) + "\n\n" + url;
    }

    static std::filesystem::path DevicePath(std::string_view androidPath) {
        return platform::fs::RootPath(platform::fs::Root::Device) / androidPath.substr(1);
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        ASSERT_TRUE(platform::fs::WriteFile(path, bytes).Ok()) << path;
    }

    static std::string ReadFile(const std::filesystem::path& path) {
        auto read = platform::fs::ReadFile(path);
        return read.Ok() ? read.bytes : std::string();
    }

    static std::filesystem::path AppCopy() {
        return platform::fs::RootPath(platform::fs::Root::Storage) / CardboardParams::CARDBOARD_FILE;
    }

    int ExtensionCalls(std::string_view name) const {
        int count = 0;
        for (const auto& call : ext->calls) count += call.name == name ? 1 : 0;
        return count;
    }

    std::filesystem::path work;
    platform::ScriptableDeviceExtension* ext = nullptr;
};
