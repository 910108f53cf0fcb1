/*
 * Checks the asset package from its byte layout up to the lookups the program makes. The first
 * half writes a tiny package, damages single fields at known offsets and expects the index reader
 * to refuse it with an exact reason. The second half loads packages, from bytes in memory or from
 * an application folder through the asynchronous path, and compares what the lookups return with
 * the source art. Assets::state, the result queue, the decoder, the roots and the log are shared
 * by the whole process, so the fixture resets them around each test. A last test covers the
 * pictures built into AppResources.
 */
#include "ui/Assets.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Overwrites width bytes at a position, lowest byte first whatever the host's byte order: 4097
// (0x1001) in four bytes becomes 01 10 00 00. The string does not grow, so the field must already
// lie inside it.
void Put(std::string& bytes, size_t at, uint64_t value, size_t width) {
    for (size_t i = 0; i < width; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Two byte items, "FIRST" (entry 0 at 16) and "OTHER".
std::string SmallPackage() {
    auto package = Assets::WritePackage(
        {{"FIRST", Assets::Kind::BYTES, "0123456789"}, {"OTHER", Assets::Kind::BYTES, "abc"}});
    EXPECT_TRUE(package.has_value());
    // A failed write has been reported by the expectation above; the empty string lets the caller
    // go on without reading an empty optional.
    return package.value_or("");
}

// The index starts after a 16-byte header, with the version at 8 and the entry count at 12. An
// entry is a 2-byte name length, the name, a 1-byte kind, an 8-byte offset and a 4-byte length.
// For "FIRST" that puts the name at 18, the kind at 23, the offset at 24 and the length at 32.
constexpr size_t FIRST_NAME_LENGTH_AT = 16;
constexpr size_t FIRST_KIND_AT = 18 + 5;
constexpr size_t FIRST_OFFSET_AT = FIRST_KIND_AT + 1;
constexpr size_t FIRST_LENGTH_AT = FIRST_OFFSET_AT + 8;
// The second entry begins at 36, and its own 2-byte name length puts its name at 38.
constexpr size_t SECOND_NAME_AT = FIRST_LENGTH_AT + 4 + 2;

TEST(AssetsIndexTest, WrittenPackageReadsBackInOrder) {
    const std::string package = SmallPackage();
    const Assets::Index index = Assets::ReadIndex(package);
    ASSERT_TRUE(index.Ok()) << index.error;
    ASSERT_EQ(index.entries.size(), 2u);
    EXPECT_EQ(index.entries[0].name, "FIRST");
    // Offsets count from the start of the package, not from the end of the index.
    EXPECT_EQ(package.substr(index.entries[0].offset, index.entries[0].length), "0123456789");
    EXPECT_EQ(index.entries[1].name, "OTHER");
    EXPECT_EQ(package.substr(index.entries[1].offset, index.entries[1].length), "abc");
    // Nothing follows the last item, which is why removing a single byte in the next test already
    // cuts OTHER.
    EXPECT_EQ(index.entries[1].offset + index.entries[1].length, package.size());

    EXPECT_TRUE(Assets::ReadIndex(*Assets::WritePackage({})).Ok());  // an empty package is a package
    // The writer refuses what the reader would refuse: a repeated name, and a name with a space in
    // it.
    EXPECT_FALSE(Assets::WritePackage({{"A", Assets::Kind::BYTES, ""}, {"A", Assets::Kind::BYTES, ""}}));
    EXPECT_FALSE(Assets::WritePackage({{"BAD NAME", Assets::Kind::BYTES, ""}}));
}

TEST(AssetsIndexTest, CorruptPackagesAreRefusedWhole) {
    struct Case {
        const char* what;
        std::function<void(std::string&)> corrupt;
        const char* reason;
    };
    const std::string good = SmallPackage();
    // The overflow case sets the offset to 2^64 - 4; adding the length 10 in 64 bits wraps to 6,
    // which a plain offset + length check would accept. The empty file reports its magic, so that
    // is tested before the header's size. The two count cases must fail on the count itself:
    // walking the index of this two-entry package would end in "truncated index" instead. "FIRST"
    // replaces "OTHER" without moving any field, as both have five letters.
    const std::vector<Case> cases = {
        {"empty file", [](std::string& p) { p.clear(); }, "bad magic"},
        {"bad magic", [](std::string& p) { p[0] = 'X'; }, "bad magic"},
        {"version 2", [](std::string& p) { Put(p, 8, 2, 4); }, "unsupported version 2"},
        {"cut in the header", [](std::string& p) { p.resize(10); }, "truncated header"},
        {"cut after the header", [](std::string& p) { p.resize(16); }, "truncated index at entry 0"},
        {"cut in a name", [](std::string& p) { p.resize(20); }, "truncated index at entry 0"},
        {"cut in an offset", [](std::string& p) { p.resize(FIRST_OFFSET_AT + 3); },
         "truncated index at entry 0"},
        {"cut in the second entry", [](std::string& p) { p.resize(SECOND_NAME_AT + 2); },
         "truncated index at entry 1"},
        {"cut in the data", [](std::string& p) { p.pop_back(); }, "item OTHER lies past the end"},
        {"offset past the end", [](std::string& p) { Put(p, FIRST_OFFSET_AT, p.size() + 1, 8); },
         "item FIRST lies past the end"},
        {"length past the end", [](std::string& p) { Put(p, FIRST_LENGTH_AT, p.size(), 4); },
         "item FIRST lies past the end"},
        {"offset that overflows", [](std::string& p) { Put(p, FIRST_OFFSET_AT, UINT64_MAX - 3, 8); },
         "item FIRST lies past the end"},
        {"duplicate name", [](std::string& p) { p.replace(SECOND_NAME_AT, 5, "FIRST"); },
         "duplicate name FIRST"},
        {"malformed name", [](std::string& p) { p[18] = '-'; }, "malformed name at entry 0"},
        {"empty name", [](std::string& p) { Put(p, FIRST_NAME_LENGTH_AT, 0, 2); },
         "malformed name at entry 0"},
        {"unknown kind", [](std::string& p) { p[FIRST_KIND_AT] = 7; }, "unknown kind 7 of FIRST"},
        {"4097 entries", [](std::string& p) { Put(p, 12, 4097, 4); }, "too many entries (4097)"},
        {"huge count", [](std::string& p) { Put(p, 12, UINT32_MAX, 4); }, "too many entries (4294967295)"},
    };
    for (const Case& c : cases) {
        // Each case damages a fresh copy, so that no damage carries over to the next.
        std::string package = good;
        c.corrupt(package);
        const Assets::Index index = Assets::ReadIndex(package);
        EXPECT_EQ(index.error, c.reason) << c.what;
        // Holds even when the first entry was sound, as in the cut in the second entry: a caller
        // never gets part of an index.
        EXPECT_TRUE(index.entries.empty()) << c.what;
    }
}

}  // namespace

#include "platform/file_read_async.h"
#include "platform/filesystem.h"
#include "platform/image_decoder.h"
#include "platform/image_encoder.h"
#include "platform/log.h"
#include "platform/result_queue.h"
#include "streaming/SiteFormat.h"
#include "ui/AppResources.h"

#include <cstdlib>
#include <sstream>

namespace {

namespace stdfs = std::filesystem;

// Joined with ", " just as the test joins the names of the index, so one comparison covers names,
// order and number.
const char* const PACKAGE_ORDER =
    "BEDIR_BedirSehitligi_LOGO_DAT, HAYBER_HayberKaleleri_LOGO_DAT, HAYBER_TarihiBaraj_LOGO_DAT, "
    "ISTANBUL_BeylerbeyiSarayi_LOGO_DAT, ISTANBUL_DolmabahceSarayi_LOGO_DAT, ISTANBUL_IhlamurKasri_LOGO_DAT, "
    "ISTANBUL_KucuksuKasri_LOGO_DAT, ISTANBUL_YildizSaleKasri_LOGO_DAT, ISTANBUL_YildizSarayi_LOGO_DAT, "
    "KUVEYT_ArapOrgBinasi_LOGO_DAT, KUVEYT_BuyukCami_LOGO_DAT, KUVEYT_ElVezzanCamii_LOGO_DAT, "
    "KUVEYT_FatimaCamii_LOGO_DAT, KUVEYT_IslamiTipCamii_LOGO_DAT, KUVEYT_KurtulusKulesi_LOGO_DAT, "
    "KUVEYT_KuveytKuleleri_LOGO_DAT, KUVEYT_SafatMeydani_LOGO_DAT, KUVEYT_SehirMerkezi_LOGO_DAT, "
    "KUVEYT_YatLimani_LOGO_DAT, MEDINE_AnberiyeMescidi_LOGO_DAT, MEDINE_BelediyeBinasi_LOGO_DAT, "
    "MEDINE_CennetulBaki_LOGO_DAT, MEDINE_CumaMescidi_LOGO_DAT, MEDINE_KralFahdParki_LOGO_DAT, "
    "MEDINE_KubaMescidi_LOGO_DAT, MEDINE_MescidiKibleteyn_LOGO_DAT, MEDINE_MescidiNebevi_LOGO_DAT, "
    "MEDINE_MikatMescidi_LOGO_DAT, MEDINE_TarihiKapi_LOGO_DAT, MEDINE_TarihiTrenIstasyonu_LOGO_DAT, "
    "MEDINE_UhudSehidligi_LOGO_DAT, MEDINE_YediMescidler_LOGO_DAT, MEKKE_Arafat_LOGO_DAT, "
    "MEKKE_CennetulMualla_LOGO_DAT, MEKKE_CinMescidi_LOGO_DAT, MEKKE_HiraDagi_LOGO_DAT, "
    "MEKKE_HzMuhammedinDogduguYer_LOGO_DAT, MEKKE_MescidiAise_LOGO_DAT, MEKKE_MescidiAkabe_LOGO_DAT, "
    "MEKKE_MescidiNemire_LOGO_DAT, MEKKE_Mina_LOGO_DAT, MEKKE_Muzdelife_LOGO_DAT, MEKKE_SevrDagi_LOGO_DAT, "
    "SANA_ElSalihCamii_LOGO_DAT, STEREO_LOGO_DAT, ULA_Fil_Kayasi_LOGO_DAT, MEKKE_MescidiHaramII_MASK, "
    "MEKKE_MescidiHaram_MASK, HEAD_BEND_JPG, GEAR_VR_PLUG_JPG";

// EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns a
// value; a failed read is reported and the test goes on with whatever bytes came back.
std::string ReadWhole(const stdfs::path& path) {
    auto read = platform::fs::ReadFile(path);
    EXPECT_TRUE(read.Ok()) << path << ": " << read.message;
    return read.bytes;
}

// A view, not a copy: the string behind it must outlive the span. A temporary passed in lasts to
// the end of the full expression, which is enough for a decode call written in one line.
std::span<const uint8_t> Bytes(std::string_view bytes) {
    return {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()};
}

bool SamePixels(const platform::Bitmap& a, const platform::Bitmap& b) {
    // Sizes are compared first, so the loop never asks b for a pixel it does not have.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.GetPixel(x, y) != b.GetPixel(x, y)) return false;
        }
    }
    return true;
}

int AssetLogLines() {
    int count = 0;
    // Matches the start of the line, so lines from other modules do not disturb the exact counts
    // the tests ask for.
    for (const auto& entry : platform::LogEntries()) count += entry.starts_with("Assets: ") ? 1 : 0;
    return count;
}

bool Logged(const std::string& part) {
    for (const auto& entry : platform::LogEntries()) {
        if (entry.find(part) != std::string::npos) return true;
    }
    return false;
}

class AssetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        Assets::state.Reset();
        platform::ImageDecoder::Reset();
        platform::ResultQueue::Reset();
        platform::ClearLog();
        platform::SetLogKeep(true);
    }
    void TearDown() override {
        // Comes first, so that reads still under way end before the queue and the state they
        // report to are reset.
        platform::fs::FinishAsyncReads();
        platform::ImageDecoder::Reset();
        platform::ResultQueue::Reset();
        Assets::state.Reset();
        platform::fs::ResetRoots();
        platform::SetLogKeep(false);
        platform::ClearLog();
        // The root stays empty in tests that load from memory and never call UseAppFolder.
        if (!root.empty()) stdfs::remove_all(root);
    }
    // An application folder holding the given package file (none: no package).
    void UseAppFolder(const std::optional<std::string>& package) {
        const char* tmp = std::getenv("TESSARIC_TEST_TMP");
        root = stdfs::path(tmp ? tmp : "/tmp") / ("assets-" + std::to_string(::getpid()));
        // A test may call this several times; removing the folder keeps the package of one case
        // from being found by a case that wants none.
        stdfs::remove_all(root);
        stdfs::create_directories(root);
        if (package) {
            ASSERT_TRUE(platform::fs::WriteFile(root / Assets::PACKAGE_FILE, *package).Ok());
        }
        platform::fs::RootOptions options;
        options.dataDir = root.string();
        options.storageDir = (root / "storage").string();
        ASSERT_FALSE(platform::fs::ConfigureRoots(options).has_value());
    }
    // Starts the load and polls as the frame loop does until it has ended.
    static std::optional<bool> LoadAndWait() {
        // Stays empty if the load has not ended after 200 polls, so a hang shows up as a mismatch
        // with true or false instead of blocking the run. When the load had already ended, the
        // callback runs inside Load and no poll is made.
        std::optional<bool> loaded;
        Assets::Load([&](bool ok) { loaded = ok; });
        for (int turn = 0; turn < 200 && !loaded; ++turn) platform::ResultQueue::Poll(true);
        return loaded;
    }
    static std::string BuiltPackage() {
        return ReadWhole(stdfs::path(TESSARIC_APP_DIR) / Assets::PACKAGE_FILE);
    }

    stdfs::path root;
};

TEST_F(AssetsTest, BuiltPackageHoldsTheFiftyItemsInOrderAsTheArtWasPacked) {
    const std::string package = BuiltPackage();
    const Assets::Index index = Assets::ReadIndex(package);
    ASSERT_TRUE(index.Ok()) << index.error;
    std::string names;
    for (const Assets::Entry& entry : index.entries) names += (names.empty() ? "" : ", ") + entry.name;
    EXPECT_EQ(names, PACKAGE_ORDER);
    ASSERT_TRUE(Assets::LoadFromBytes(package));

    // Item by item against the files the manifest names.
    const stdfs::path art = stdfs::path(TESSARIC_BINARY_DIR) / "art";
    std::istringstream manifest(ReadWhole(art / "assets.manifest"));
    std::string kind, name, file, alphaFile;
    int items = 0;
    // A manifest line is a kind, a name and a file, split at white space; a "pair" line has a
    // fourth word, the alpha file, which must be taken inside the loop or the next line would be
    // read out of step.
    while (manifest >> kind >> name >> file) {
        ++items;
        if (kind == "pair") {
            manifest >> alphaFile;
            const auto bytes = Assets::GetByteArray(name);
            ASSERT_TRUE(bytes.has_value()) << name;
            // Two records fill the item exactly; the first four bytes are the first record's length.
            LittleEndianReader reader(*bytes);
            // Each record is a 4-byte length and that many bytes, so pictures of 300 and 200 bytes
            // would make an item of 508. Skipping by both lengths must leave nothing over.
            const auto first = reader.ReadInt32();
            ASSERT_TRUE(first && reader.Skip(*first)) << name;
            const auto second = reader.ReadInt32();
            ASSERT_TRUE(second && reader.Skip(*second)) << name;
            EXPECT_EQ(reader.Remaining(), 0u) << name;
            EXPECT_FALSE(Assets::GetBitmap(name).has_value()) << name;

            const SiteFormat::ImagePair pair = SiteFormat::DecodeImagePair(*bytes);
            ASSERT_TRUE(pair.error.empty()) << name << ": " << pair.error;
            ASSERT_EQ(pair.pictures.size(), 2u);
            EXPECT_EQ(pair.pictures[0], ReadWhole(art / file)) << name;
            EXPECT_EQ(pair.pictures[1], ReadWhole(art / alphaFile)) << name;
            // Bytes 4 to 7 of the item are the start of the first picture as stored. They must
            // differ from the decoded start, which shows that the package holds the scrambled
            // form.
            EXPECT_NE(bytes->substr(4, 4), pair.pictures[0].substr(0, 4)) << name << " is not scrambled";
            const auto color = platform::DecodeImage(Bytes(pair.pictures[0]));
            const auto alpha = platform::DecodeImage(Bytes(pair.pictures[1]));
            ASSERT_TRUE(color.Ok() && alpha.Ok()) << name;
            // The alpha picture covers the colour picture pixel for pixel, so both need the same
            // size.
            EXPECT_EQ(color.bitmap.Width(), alpha.bitmap.Width());
            EXPECT_EQ(color.bitmap.Height(), alpha.bitmap.Height());
        } else if (kind == "bytes") {
            EXPECT_EQ(Assets::GetByteArray(name), ReadWhole(art / file)) << name;
            EXPECT_EQ(platform::SniffImageFormat(Bytes(*Assets::GetByteArrayAsset(name))),
                      platform::ImageFormat::PNG);
        } else {
            // Any other kind word in the manifest fails here rather than passing unchecked.
            ASSERT_EQ(kind, "picture");
            const auto picture = Assets::GetBitmap(name);
            ASSERT_TRUE(picture.has_value()) << name;
            // Compared as pixels, because a picture item is handed out decoded; the next check
            // shows that its packed bytes are not offered.
            EXPECT_TRUE(SamePixels(*picture, platform::DecodeImage(Bytes(ReadWhole(art / file))).bitmap));
            EXPECT_FALSE(Assets::GetByteArray(name).has_value()) << name;
        }
    }
    // Guards the loop itself: an empty or malformed manifest would end it early with no item
    // failing.
    EXPECT_EQ(items, 50);
}

TEST_F(AssetsTest, LookupsFollowTheItemKinds) {
    ASSERT_TRUE(Assets::LoadFromBytes(BuiltPackage()));
    auto first = Assets::GetBitmap("HEAD_BEND_JPG");
    const auto second = Assets::GetBitmap("HEAD_BEND_JPG");
    ASSERT_TRUE(first && second);
    // Two lookups give separate pixel buffers. Painting the first one red must change neither the
    // second nor a third one fetched afterwards.
    EXPECT_NE(first->Data(), second->Data());
    first->Fill(0xFFFF0000);
    EXPECT_NE(second->GetPixel(0, 0), 0xFFFF0000u);
    EXPECT_TRUE(SamePixels(*second, *Assets::GetBitmap("HEAD_BEND_JPG")));
    EXPECT_TRUE(Assets::GetBitmap("GEAR_VR_PLUG_JPG").has_value());

    EXPECT_FALSE(Assets::GetBitmap("MEKKE_Mina_LOGO_DAT").has_value());
    EXPECT_FALSE(Assets::GetByteArray("HEAD_BEND_JPG").has_value());
    EXPECT_FALSE(Assets::GetByteArrayAsset("HEAD_BEND_JPG").has_value());
    const auto logo = Assets::GetByteArray("MEKKE_Mina_LOGO_DAT");
    ASSERT_TRUE(logo.has_value());
    LittleEndianReader reader(*logo);
    const auto length = reader.ReadInt32();
    ASSERT_TRUE(length.has_value());
    // The stored length is that of the decoded picture too, so scrambling does not change the
    // size.
    EXPECT_EQ(SiteFormat::DecodeImagePair(*logo).pictures.at(0).size(), static_cast<size_t>(*length));
    // The copy may be descrambled in place; the package keeps its item.
    std::string copy = *logo;
    // The span starts at 4 to leave the length field alone.
    SiteFormat::ScrambleImagePairPicture(std::span<char>(copy).subspan(4));
    EXPECT_EQ(*Assets::GetByteArray("MEKKE_Mina_LOGO_DAT"), *logo);

    // Thumbnails are looked up by name and site id; the package holds none.
    for (const char* missing : {"tn_ISTANBUL", "tn_ISTANBUL_hd", "ISTANBUL_DolmabahceSarayi", ""}) {
        EXPECT_FALSE(Assets::GetBitmap(missing).has_value());
        EXPECT_FALSE(Assets::GetByteArray(missing).has_value());
    }
}

TEST_F(AssetsTest, LoadsOffTheFrameThreadAndCompletesOnPoll) {
    UseAppFolder(BuiltPackage());
    platform::ImageDecoder::SetMode(platform::DecodeMode::DETERMINISTIC);
    bool called = false;
    Assets::Load([&](bool ok) { called = ok; });
    // Load must return before its callback runs, even if the file could be read at once;
    // completion comes through the queue's Poll.
    EXPECT_FALSE(called);
    EXPECT_FALSE(Assets::GetBitmap("HEAD_BEND_JPG").has_value());  // nothing before it has loaded
    std::optional<bool> again;
    Assets::Load([&](bool ok) { again = ok; });  // joins the load under way
    // Waits on the first callback alone. The joined one must have run by the end of the same poll,
    // or the check of again below fails.
    for (int turn = 0; turn < 200 && !called; ++turn) platform::ResultQueue::Poll(true);
    EXPECT_TRUE(called);
    EXPECT_EQ(again, true);
    EXPECT_TRUE(Assets::IsLoaded());
    EXPECT_TRUE(Assets::GetBitmap("HEAD_BEND_JPG").has_value());
    EXPECT_TRUE(Assets::GetByteArray("STEREO_LOGO_DAT").has_value());
    // No poll follows this call, so the value can only have been set inside Load.
    std::optional<bool> after;
    Assets::Load([&](bool ok) { after = ok; });  // a load that ended answers at once
    EXPECT_EQ(after, true);
}

TEST_F(AssetsTest, MissingOrCorruptPackagesLeaveEveryLookupEmpty) {
    struct Case {
        const char* what;
        std::optional<std::string> package;
        const char* logged;
    };
    std::string cut = BuiltPackage();
    // Half the package still holds the header and the whole index, so the refusal comes from an
    // item's range and not from a truncated index.
    cut.resize(cut.size() / 2);
    const std::vector<Case> cases = {
        {"missing", std::nullopt, "Assets: no package Tessaric_assets.pak"},
        {"not a package", std::string("GIF89a........"), "Assets: bad magic"},
        {"cut in half", cut, "lies past the end"},
    };
    for (const Case& c : cases) {
        // A failed load is remembered. Without this reset the next case would get the previous
        // failure back and log nothing.
        Assets::state.Reset();
        platform::ClearLog();
        UseAppFolder(c.package);
        // Compared with false and not just tested: an empty optional, meaning the load never
        // ended, must fail too.
        EXPECT_EQ(LoadAndWait(), false) << c.what;
        EXPECT_TRUE(Logged(c.logged)) << c.what;
        EXPECT_EQ(AssetLogLines(), 1) << c.what;
        EXPECT_FALSE(Assets::GetBitmap("HEAD_BEND_JPG").has_value()) << c.what;
        EXPECT_FALSE(Assets::GetByteArray("STEREO_LOGO_DAT").has_value()) << c.what;
        EXPECT_EQ(LoadAndWait(), false) << c.what;  // not read again, not logged again
        EXPECT_EQ(AssetLogLines(), 1) << c.what;
    }
}

TEST_F(AssetsTest, APictureThatDoesNotDecodeIsMissingAlone) {
    platform::Bitmap small(8, 8);
    small.Fill(0xFF00FF00);
    const auto png = platform::EncodePng(small);
    ASSERT_TRUE(png.has_value());
    const auto package =
        Assets::WritePackage({{"GOOD", Assets::Kind::PICTURE, std::string(png->begin(), png->end())},
                              {"BROKEN", Assets::Kind::PICTURE, "\xFF\xD8\xFF truncated"},
                              {"DATA", Assets::Kind::BYTES, "\x01\x02"}});
    ASSERT_TRUE(package.has_value());
    // Runs the same package through LoadFromBytes and through the asynchronous Load, which must
    // agree: the load as a whole succeeds, the broken picture is logged and missing, and its
    // neighbours stay available.
    for (const bool async : {false, true}) {
        Assets::state.Reset();
        platform::ClearLog();
        if (async) {
            UseAppFolder(*package);
            EXPECT_EQ(LoadAndWait(), true);
        } else {
            EXPECT_TRUE(Assets::LoadFromBytes(*package));
        }
        EXPECT_TRUE(Assets::GetBitmap("GOOD").has_value()) << async;
        EXPECT_FALSE(Assets::GetBitmap("BROKEN").has_value()) << async;
        EXPECT_EQ(Assets::GetByteArray("DATA"), "\x01\x02") << async;
        EXPECT_TRUE(Logged("Assets: picture BROKEN does not decode")) << async;
    }
}

TEST(AppResourcesPictureTest, GivesTheFiveBuiltInPicturesAndNoneForOtherNames) {
    struct Case {
        const char* name;
        int width, height;
    };
    const Case cases[] = {{AppResources::TITLE_TR_GIF, 768, 200},
                          {AppResources::TITLE_AR_GIF, 768, 200},
                          {AppResources::TITLE_EN_GIF, 768, 200},
                          {AppResources::BGR_JPG, 512, 512},
                          {AppResources::BGR_BIG_JPG, 1024, 1024}};
    for (const Case& c : cases) {
        auto picture = AppResources::GetPicture(c.name);
        ASSERT_TRUE(picture.has_value()) << c.name;
        EXPECT_EQ(picture->Width(), c.width) << c.name;
        EXPECT_EQ(picture->Height(), c.height) << c.name;
        // Clears the returned picture, then fetches it again: a centre pixel of 0, at (384, 100)
        // for a title, would mean that callers share one bitmap.
        picture->Fill(0);
        EXPECT_NE(AppResources::GetPicture(c.name)->GetPixel(c.width / 2, c.height / 2), 0u) << c.name;
    }
    // The titles are lettering whose green channel is its opacity: some pixels lit, the corners dark.
    const auto title = AppResources::GetPicture(AppResources::TITLE_EN_GIF);
    // In a 0xAARRGGBB pixel the mask 0xFF00 picks out green, so the test holds whatever the other
    // channels contain.
    EXPECT_EQ(title->GetPixel(0, 0) & 0xFF00, 0u);
    // Names must match exactly. HEAD_BEND_JPG is an item of the asset package, which this lookup
    // does not search.
    for (const char* other : {"HEAD_BEND_JPG", "BGR", "bgr_jpg", ""}) {
        EXPECT_FALSE(AppResources::GetPicture(other).has_value()) << other;
    }
}

}  // namespace
