// CWebManager: screenshots and sharing. Pictures go to the data folder under names of the game's own form
// ("s" + digits + ".png"); only such files are ever deleted, and a path is listed only once its file has
// been written.

#include "client/core/CDefine.h"
#include "client/core/CScene.h"
#include "client/core/CSingleton.h"
#include "client/online/CWebManager.h"
#include "client/platform/AndroidManager.h"
#include "client/tables/CLanguageControl.h"
#include "client/tables/TextCodes.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/RenderDevice.h"
#include "engine/render/RenderSystem.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace
{
constexpr std::string_view kStorePage = "https://play.google.com/store/apps/details?id=";
} // namespace

// ---------------------------------------------------------------------------------------------------------
// Life
// ---------------------------------------------------------------------------------------------------------

void CWebManager::OnStart()
{
    // Removes pictures an earlier run left behind, for instance when it ended without OnDestroy.
    ClearScreenshot();
}

void CWebManager::OnDestroy()
{
    ClearScreenshot();
    m_texCapture.reset();
    // ClearScreenshot deletes files but does not touch this list, so the paths are dropped here;
    // otherwise GetScreenshotPath would name a deleted file.
    m_lstScreenshot.clear();
}

// ---------------------------------------------------------------------------------------------------------
// Names and files
// ---------------------------------------------------------------------------------------------------------

std::string CWebManager::ScreenshotFileName(const DateTime& local)
{
    // The numbers are joined without padding: year 2024, month 3, 9:05:07 gives "s20243957.png".
    // The form must keep matching IsScreenshotFileName, or ClearScreenshot would no longer find
    // the files.
    return "s" + std::to_string(local.Year()) + std::to_string(local.Month()) + std::to_string(local.Hour()) +
           std::to_string(local.Minute()) + std::to_string(local.Second()) + ".png";
}

bool CWebManager::IsScreenshotFileName(std::string_view name)
{
    // The "s" and ".png" take 5 characters, so a longer name has at least one between them.
    // Without the size test "s.png" would pass, because all_of is true for an empty range.
    if (!name.starts_with('s') || !name.ends_with(".png") || name.size() <= 5)
    {
        return false;
    }
    // Cuts off the leading "s" and the four characters of ".png": "s123.png" has 8 characters, so
    // 3 are taken from position 1, giving "123".
    const std::string_view digits = name.substr(1, name.size() - 5);
    return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string CWebManager::StoreLink()
{
    return std::string(kStorePage) + CDefine::APP_PACKAGE_NAME;
}

std::string CWebManager::RankingsLink(std::string_view mode, std::int32_t weekKey, std::int64_t userSeq)
{
    // Builds the link from the configured page, a path for the mode and an optional query. "Time
    // Attack" with week 202410 and user 7 adds "/time-attack?week=202410&me=7"; another mode with
    // the same user adds just "?me=7".
    std::string link = CDefine::Config().Get("rankings_page");
    if (mode == "Challenge")
        link += "/challenge";
    else if (mode == "Time Attack")
        link += "/time-attack";
    else
        weekKey = 0; // the page of both modes shows this week
    std::string query;
    if (weekKey > 0)
        query += "week=" + std::to_string(weekKey);
    // The "&" is needed only after a week. A user number of 0 means no account is known yet, so
    // "me" is left out.
    if (userSeq > 0)
        query += (query.empty() ? "" : "&") + std::string("me=") + std::to_string(userSeq);
    return query.empty() ? link : link + "?" + query;
}

std::string CWebManager::ShareText()
{
    const CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    const std::string rankings =
        RankingsLink(CScene::GetParam("mode"), CDefine::GetSettingInt(CDefine::KEY_WEEK), CDefine::lUserSeq);
    return language.GetReadingText(TextCode::kGameSubtitle) + "\n\n" + rankings + "\n" + StoreLink();
}

std::optional<std::string> CWebManager::GetScreenshotPath() const
{
    if (m_lstScreenshot.empty())
    {
        return std::nullopt;
    }
    return m_lstScreenshot.back();
}

void CWebManager::ClearScreenshot()
{
    const fs::path folder = GetEngine().GetDataDir();
    // With an error code, the directory test, the opening of the folder and the deletion report
    // failure without throwing. A missing folder simply means there is nothing to clear.
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
    {
        return;
    }
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, ec))
    {
        // Only regular files directly in the folder are considered; subfolders are not entered.
        // The name test protects the other files kept in the data folder.
        if (entry.is_regular_file(ec) && IsScreenshotFileName(entry.path().filename().string()))
        {
            fs::remove(entry.path(), ec);
            // A file that cannot be deleted is logged and the loop goes on with the next one.
            if (ec)
            {
                pv::Log::Warning("screenshot " + entry.path().string() + " not deleted: " + ec.message());
            }
        }
    }
}

bool CWebManager::WriteScreenshot(SDL_Surface& surface, const std::string& path)
{
    if (!pv::RenderDevice::WritePng(surface, path))
    {
        pv::Log::Warning("screenshot " + path + " could not be written");
        return false;
    }
    // Appended last, because GetScreenshotPath returns the newest entry and PopupShare passes that
    // path on.
    m_lstScreenshot.push_back(path);
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// Capture and share
// ---------------------------------------------------------------------------------------------------------

void CWebManager::Screenshot(float fDelay)
{
    (void)fDelay;
    StartSequence(CaptureSequence());
}

pv::Sequence CWebManager::CaptureSequence()
{
    // Waits for the end of the frame, so the capture holds the finished picture.
    co_await pv::EndOfFrame();
    pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>();
    if (render == nullptr)
    {
        pv::Log::Warning("screenshot: nothing is drawn, so there is no screen to capture");
        co_return;
    }
    // The old picture is released before the new one is taken. If the capture fails, the member
    // stays empty instead of showing an outdated picture.
    m_texCapture.reset();
    m_texCapture = render->CaptureNow();
    if (!m_texCapture)
    {
        co_return;
    }
    const fs::path path = GetEngine().GetDataDir() / ScreenshotFileName(m_localClock());
    // Sharing depends on the write: after a failure the newest listed path would be an older
    // picture or none.
    if (WriteScreenshot(*m_texCapture, path.string()))
    {
        PopupShare();
    }
}

void CWebManager::CaptureS()
{
    StartSequence(CaptureFileSequence());
}

pv::Sequence CWebManager::CaptureFileSequence()
{
    co_await pv::NextFrame();
    pv::RenderSystem* render = GetEngine().GetSystem<pv::RenderSystem>();
    if (render == nullptr)
    {
        pv::Log::Warning("screenshot: nothing is drawn, so there is no screen to capture");
        co_return;
    }
    const fs::path path = GetEngine().GetDataDir() / ScreenshotFileName(m_localClock());
    // The outcome outlives this sequence: the capture reports at the end of the frame, also when the
    // manager is gone by then.
    const auto outcome = std::make_shared<std::optional<bool>>();
    // The callback holds its own share of the outcome, and the optional has three states: empty
    // while no report has come, then true or false.
    render->RequestCapture(path, [outcome](const fs::path&, bool ok) { *outcome = ok; });
    // One deadline covers both waits below, for the report and for reading the file back; the
    // second wait gets what the first one left over.
    const double giveUp = GetEngine().GetClock().GetRealTime() + kCaptureFileWait;
    co_await pv::WaitUntil([&]
                           { return outcome->has_value() || GetEngine().GetClock().GetRealTime() > giveUp; });
    // A missing report and a reported failure are handled alike, since value_or turns the empty
    // state into false.
    if (outcome->value_or(false) == false)
    {
        pv::Log::Warning("screenshot " + path.string() + " was not written");
        co_return;
    }
    m_lstScreenshot.push_back(path.string());
    while (true)
    {
        // Tries once per frame until the picture loads or the deadline passes. The deadline is
        // checked after the attempt, so even a late report gets one try.
        pv::SurfacePtr picture(IMG_Load(path.c_str()));
        if (picture)
        {
            m_texCapture = std::move(picture);
            PopupShare();
            co_return;
        }
        if (GetEngine().GetClock().GetRealTime() > giveUp)
        {
            pv::Log::Warning("screenshot " + path.string() + " could not be read back: " + IMG_GetError());
            co_return;
        }
        co_await pv::NextFrame();
    }
}

void CWebManager::PopupShare()
{
    const CLanguageControl& language = CSingleton<CLanguageControl>::Instance();
    // The share sheet lays the texts out itself: they go in reading order.
    const std::string& title = language.GetReadingText(TextCode::kGameTitle);
    // The game title fills the first two texts. An empty path is passed when no screenshot is
    // listed, so the call works without a picture path.
    AndroidManager::Instance().requestShare(title, title, ShareText(), GetScreenshotPath().value_or(""),
                                            language.GetReadingText(TextCode::kShareChooserTitle));
}
