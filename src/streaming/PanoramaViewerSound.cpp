// The site sound: the sound item of a panorama is fetched into storage and played from there only, once or in
// a loop; paused and resumed by its callers; shown as paused at its start once it has played to its end; and
// the flat screen's speaker button when there is no menu.
#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>

#include "app/PanoramaViewer.h"
#include "content/ContentDownload.h"
#include "content/ContentStorage.h"
#include "content/DownloadEvents.h"
#include "platform/display_list.h"
#include "platform/log.h"
#include "platform/sound.h"
#include "platform/stage.h"
#include "render/GpuRenderer.h"
#include "streaming/SiteFormat.h"
#include "ui/Localizer.h"

namespace {

constexpr std::string_view LOAD_ERROR_PREFIX = "Unable to load requested URL; ";
constexpr std::string_view TOOLTIP_PLAYING = "Sesi Paydos Et;Pause Audio;وقف الصوت";
constexpr std::string_view TOOLTIP_PAUSED = "Sesi Devam Ettir;Resume Audio;استئناف الصوت";
// Smallest picture height; the drawn height takes over once the scaled loudspeaker and cross need
// more.
constexpr double BUTTON_FRAME_HEIGHT = 36;
constexpr double BUTTON_ALPHA = 0.7;
constexpr uint32_t CROSS_FILL = 0x400000;

// A leading "/" counts as a file location too, so OnSoundComplete loads such a path directly
// instead of mapping it to a storage path.
bool IsFileLocation(std::string_view url) {
    return url.starts_with("file://") || url.starts_with('/');
}

}  // namespace

// The flag is tested first, so when it is off neither the owner's answer nor PageBridgeAvailable
// is asked. A callback set by the owner replaces the built-in check entirely.
bool PanoramaViewer::PageBridgeUsable() {
    const auto& answer = visit.ownerCalls.pageBridgeAvailable;
    return pageBridgeAllowed && (answer ? answer() : PageBridgeAvailable());
}

void PanoramaViewer::CallPageFunction(const std::string& function, const std::vector<PageArgument>& args) {
    if (visit.ownerCalls.callPage)
        visit.ownerCalls.callPage(function, args);
    else
        CallPage(function, args);
}

// Replaces whatever sound is current with the one of this site. A stored sound starts within this
// call; otherwise the COPIED handler starts it later, so soundChannel can still be null or stopped
// on return.
void PanoramaViewer::StartSiteSound() {
    const std::string url = DataFileUrl(0, SiteFormat::SOUND_ITEM);
    // The same sound of a second header goes on.
    if (siteSound && soundChannel && siteSoundUrl == url) return;
    if (soundChannel) soundChannel->Stop();
    siteSoundUrl = url;
    // Assigning here destroys the previous download, so at most one sound download is held.
    soundDownload = std::make_unique<ContentDownload>(url, sessionId, 0, SiteFormat::SOUND_ITEM);
    ContentDownload& download = *soundDownload;
    const bool stored = download.isLocal;
    (stored ? filesLocal : filesDownloaded) += 1;
    if (PageBridgeUsable()) CallPageFunction("PreloadURL", {url});
    if (stored) {
        // The URL is copied because download refers into soundDownload, which the next line
        // destroys.
        const std::string storedUrl = download.url;
        soundDownload.reset();
        PlaySiteSound(storedUrl);
        return;
    }
    // Fetched into storage first: the sound never plays from the server.
    auto counted = std::make_shared<size_t>(0);
    // bytesReported is a running total, so only the growth since the last event is added: reports
    // of 1000, 2500 and 2500 add 1000, 1500 and 0. The count is shared through a pointer so that
    // it outlives this call and is common to all copies of the handler.
    download.events->AddEventListener(DownloadEvents::PROGRESS, [this, counted](const DownloadEvent& event) {
        const ContentDownload* source = event.source != nullptr ? event.source->download : nullptr;
        if (source == nullptr || source->bytesReported <= *counted) return;
        visit.bytesDownloaded += static_cast<int>(source->bytesReported - *counted);
        *counted = source->bytesReported;
    });
    download.events->AddEventListener(DownloadEvents::COPIED, [this](const DownloadEvent& event) {
        const ContentDownload* source = event.source != nullptr ? event.source->download : nullptr;
        // A copy that arrives after its visit ended plays nothing.
        if (source == nullptr || source->sessionId != sessionId || !source->isLocal) return;
        PlaySiteSound(source->url);
    });
    // The pointers are compared because a later StartSiteSound may have put another download into
    // soundDownload; the end of an old one must not discard the new one.
    const auto end = [this](const DownloadEvent& event) {
        if (event.source != nullptr && soundDownload.get() == event.source->download) soundDownload.reset();
    };
    download.events->AddEventListener(DownloadEvents::COMPLETE, end);
    download.events->AddEventListener(DownloadEvents::ERROR, end);
    // Started only after all four handlers are registered, so no event raised by the load can be
    // missed.
    download.Load();
}

// Takes a stored file as the site sound and shows its control. A failed load returns before
// anything is changed, so the button or toolbar is not touched either.
void PanoramaViewer::PlaySiteSound(const std::string& url) {
    platform::SoundLoad loaded = platform::SoundService::Load(url);
    if (!loaded.sound) {
        Log(std::string(LOAD_ERROR_PREFIX) + loaded.error, url);
        return;
    }
    siteSound = std::move(loaded.sound);
    soundPosition = 0;
    soundLoops = loopSound ? platform::Sound::REPEAT_FOREVER : 0;
    // Set before the test below, so a preview never starts its sound by itself.
    if (previewMode) soundPaused = true;
    if (!soundPaused && !shell.activeDialog) {
        PlaySound(0);
    } else {
        // The sound waits, paused at its start.
        if (soundChannel) soundChannel->Stop();
        // An empty channel rather than null: ToggleSound and RestartSound do nothing without a
        // channel, so with null the waiting sound could not be started.
        soundChannel = platform::SoundChannel::Empty();
    }
    if (!shell.menu)
        ShowSoundButton();
    else
        RebuildToolbar(shownLevel);
}

// The running channel is stopped before the tests, so a call made in the menu or without a sound
// still silences it. Neither soundPaused nor the button is changed here; that is left to the
// callers.
void PanoramaViewer::PlaySound(double position) {
    if (soundChannel) soundChannel->Stop();
    if (shell.inMenu || !siteSound) return;
    soundPosition = position;
    soundChannel = siteSound->Play(position, soundLoops);
    // Set again at each start, because the handler belongs to the channel and Play has just
    // supplied another one.
    soundChannel->onComplete = [this] { OnSoundComplete(); };
}

void PanoramaViewer::ToggleSound() {
    if (!soundChannel) return;
    if (soundPaused) {
        // After a sound has played to its end soundPosition is 0, so the same call that resumes a
        // paused sound then starts it over.
        PlaySound(soundPosition);
        soundPaused = false;
        soundPausedAtEnd = false;
    } else {
        // Read before Stop, so the resume point does not depend on what a stopped channel reports.
        soundPosition = soundChannel->Position();
        soundChannel->Stop();
        soundPaused = true;
    }
    if (shell.menu)
        RebuildToolbar(shownLevel);
    else
        BuildSoundButton(!soundPaused);
}

// Leaves soundPaused, soundPosition and the button as they are; a caller that needs to resume at
// this point must keep the position itself.
void PanoramaViewer::StopSound() {
    if (soundChannel) soundChannel->Stop();
}

void PanoramaViewer::RestartSound() {
    if (!soundChannel) return;
    PlaySound(0);
    soundPaused = false;
    soundPausedAtEnd = false;
    if (!shell.menu) BuildSoundButton(true);
}

// Reloads the sound from its stored copy and leaves it paused at 0, ready for ToggleSound. Without
// a stored copy, or if the load fails, the pause state and the button stay unchanged.
void PanoramaViewer::OnSoundComplete() {
    if (soundChannel) soundChannel->onComplete = nullptr;
    if (!siteSoundUrl) return;
    // Only the stored copy is looked up; a content download would clear the lack-of-space flag.
    std::optional<std::string> stored;
    if (IsFileLocation(*siteSoundUrl)) {
        stored = *siteSoundUrl;
    } else if (const auto relative = ContentDownload::StoragePathOf(*siteSoundUrl)) {
        const auto file = ContentStorage::ResolveContentFile(*relative, 0, true);
        // With an error code the file test does not throw; a file that cannot be examined counts
        // as not stored.
        std::error_code error;
        if (file && std::filesystem::is_regular_file(*file, error))
            stored = "file://" + file->generic_string();
    }
    if (!stored) return;
    platform::SoundLoad loaded = platform::SoundService::Load(*stored);
    if (!loaded.sound) {
        Log(std::string(LOAD_ERROR_PREFIX) + loaded.error, *stored);
        return;
    }
    siteSound = std::move(loaded.sound);
    // A sound that is already paused keeps its position and its soundPausedAtEnd value.
    if (!soundPaused) {
        soundPaused = true;
        soundPausedAtEnd = true;
        soundPosition = 0;
        if (shell.menu)
            RebuildToolbar(shownLevel);
        else
            BuildSoundButton(false);
    }
    if (soundChannel) soundChannel->Stop();
    soundChannel = platform::SoundChannel::Empty();
    soundChannel->onComplete = [this] { OnSoundComplete(); };
}

// Draws the loudspeaker, crossed out when not playing, and creates the button on the first call.
// The unit u follows the stage width: 1400 gives u = 2 and a 26 x 36 picture, 2800 gives u = 4 and
// 50 x 54.
void PanoramaViewer::BuildSoundButton(bool playing) {
    const double u = 4.0 * platform::Stage::Width() / 2800;
    // The cross reaches 2u left of the loudspeaker and 11u below its top line.
    const double left = 2 * u + 1;
    // The cross spans 12u, from -2u to 10u, plus one pixel on each side for the outline. Its room
    // is kept while playing too, so a toggle does not change the picture's size.
    const int width = static_cast<int>(std::ceil(12 * u + 2));
    const int height = static_cast<int>(std::max(BUTTON_FRAME_HEIGHT, std::ceil(8 + 11 * u + 2)));
    platform::Bitmap picture(std::max(1, width), height);
    {
        // The inner scope ends the canvas before the picture it draws on is moved into the view.
        platform::Canvas canvas(picture);
        canvas.Translate(left, 0);
        canvas.Rect(0, 8 + 3 * u, 2 * u, 4 * u);
        const std::array<platform::Point, 4> cone = {
            platform::Point{3 * u, 8 + 3 * u}, {8 * u, 8}, {8 * u, 8 + 10 * u}, {3 * u, 8 + 7 * u}};
        canvas.Polygon(cone);
        canvas.Fill(0xFFFFFF, 1, true);
        canvas.Stroke(1, 0x000000);
        if (!playing) {
            const std::array<platform::Point, 12> cross = {platform::Point{-2 * u, 8},
                                                           {-u, 8 - u},
                                                           {4 * u, 8 + 4 * u},
                                                           {9 * u, 8 - u},
                                                           {10 * u, 8},
                                                           {5 * u, 8 + 5 * u},
                                                           {10 * u, 8 + 10 * u},
                                                           {9 * u, 8 + 11 * u},
                                                           {4 * u, 8 + 6 * u},
                                                           {-u, 8 + 11 * u},
                                                           {-2 * u, 8 + 10 * u},
                                                           {3 * u, 8 + 5 * u}};
            canvas.Polygon(cross);
            canvas.Fill(CROSS_FILL, 1, true);
            canvas.Stroke(1, 0x000000);
        }
    }
    // Later calls only swap the bitmap and the tooltip state, so the sprite keeps its place in the
    // display list.
    const bool first = !soundButton;
    if (first) {
        soundButton = std::make_unique<TooltipButton>();
        soundButton->sprite->alpha = BUTTON_ALPHA;
        soundButton->sprite->visible = playing;
        soundButtonView = std::make_shared<platform::DisplayObject>();
        soundButton->sprite->AddChild(soundButtonView);
    }
    soundButtonView->bitmap = std::make_shared<const platform::Bitmap>(std::move(picture));
    if (first) {
        soundButton->showFirstText = playing;
        soundButton->SetTooltip(Localizer::Translate(TOOLTIP_PLAYING), Localizer::Translate(TOOLTIP_PAUSED));
    } else {
        soundButton->SetTooltipState(playing);
    }
    PlaceSoundButton();
}

// Also makes the button visible outside preview mode, so every rebuild through BuildSoundButton
// shows a hidden button again.
void PanoramaViewer::PlaceSoundButton() {
    if (!soundButton) return;
    soundButton->sprite->x = 0.4 * soundButton->itemWidth;
    soundButton->sprite->y = closeButton ? closeButton->sprite->y : 0;
    if (!previewMode) soundButton->sprite->visible = true;
}

void PanoramaViewer::ShowSoundButton() {
    if (!soundButton) BuildSoundButton(!soundPaused);
    // BuildSoundButton does not attach the sprite, so a button first built by ToggleSound or
    // RestartSound joins the display list here. The parent test keeps it from being added twice.
    if (soundButton->sprite->Parent() == nullptr)
        platform::DisplayList::Root()->AddChild(soundButton->sprite);
    soundButton->sprite->visible = true;
}

void PanoramaViewer::HideSoundButton() {
    if (!soundButton) return;
    soundButton->sprite->visible = false;
}

bool PanoramaViewer::IsPointerOnSoundButton() {
    // A hidden button is never hit, although its sprite stays in the display list.
    if (!soundButton || !soundButton->sprite->visible) return false;
    return HitTest(*soundButton);
}
