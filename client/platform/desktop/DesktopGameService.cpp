/*
 * Keeps the state of the local sign-in, the pending toasts and the open overlay, and turns
 * requests into store writes, log lines and messenger posts. Nothing is drawn here:
 * DesktopGameServiceView reads Toasts() and Overlay() in its update and calls CompleteSignIn once
 * the delay is over. Two flags drive the sign-in, m_signingIn from the request to its answer and
 * m_signedIn after a success. Until then unlocks and scores are dropped, and opening an overlay
 * throws.
 */
#include "client/platform/desktop/DesktopGameService.h"

#include "client/platform/PluginError.h"
#include "client/platform/desktop/DesktopGameServiceView.h"
#include "client/platform/desktop/DesktopTexts.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <pugixml.hpp>

#include <chrono>
#include <map>
#include <set>

DesktopGameService::DesktopGameService(DesktopGameServiceSettings settings, PluginMessenger& messenger)
    : m_settings(std::move(settings)), m_messenger(messenger), m_store(m_settings.dataDir)
{
}

void DesktopGameService::BeginSignIn()
{
    // A repeated request gets the same success message again, but no second toast.
    if (m_signedIn)
    {
        m_messenger.Post("AndroidManager", "ResultSetGoogleApiClientLogin",
                         "signed-in|" + m_settings.playerName);
        return;
    }
    if (m_signingIn)
        return;
    // Must be set before the view is asked, since CompleteSignIn does nothing while it is false.
    m_signingIn = true;
    pv::Log::Info("game service: signing in");
    pv::Engine* engine = pv::Engine::Current();
    // weak_from_this is empty unless a shared_ptr owns the service; the view would then find no
    // service after the delay and the sign-in would stay pending. Without an engine, or when no
    // sequence starts, the answer is posted within this call.
    if (!engine ||
        !DesktopGameServiceView::Ensure(*engine, weak_from_this()).StartSignIn(m_settings.signInDelaySeconds))
        CompleteSignIn();
}

void DesktopGameService::CompleteSignIn()
{
    // A SignOut during the delay has lowered the flag, so the view's late call then posts nothing.
    if (!m_signingIn)
        return;
    m_signingIn = false;
    if (m_settings.failSignIn)
    {
        pv::Log::Info("game service: sign-in failed (as asked)");
        // The time -1.0 marks a toast the view has not met yet; its OnUpdate puts the real-time
        // clock there.
        m_toasts.push_back(
            {DesktopTexts::Get(DesktopText::SignInFailed, "Sign-in to the game service failed"), -1.0});
        m_messenger.Post("AndroidManager", "ResultSetGoogleApiClientLogin", "failed");
        return;
    }
    m_signedIn = true;
    pv::Log::Info("game service: signed in as " + m_settings.playerName);
    m_toasts.push_back(
        {DesktopTexts::Get(DesktopText::SignedIn, "Signed in as {0}", m_settings.playerName), -1.0});
    m_messenger.Post("AndroidManager", "ResultSetGoogleApiClientLogin", "signed-in|" + m_settings.playerName);
}

void DesktopGameService::SignOut()
{
    // Clearing m_signingIn too cancels a pending sign-in. Stored unlocks and scores stay, waiting
    // toasts are still shown, and no message is posted.
    m_signedIn = false;
    m_signingIn = false;
    m_overlay.reset();
    pv::Log::Info("game service: signed out");
}

bool DesktopGameService::Unlock(const std::string& achievementId)
{
    if (!m_signedIn)
    {
        pv::Log::Info("game service: not signed in, unlock of " + achievementId + " dropped");
        return false;
    }
    // The store refuses an achievement it already has, so a repeat ends here without a toast.
    if (!m_store.Unlock(achievementId, Now()))
        return false;
    // The identifier stands in for the name when the table has no such row or cannot be read.
    std::string name = achievementId;
    for (const DesktopAchievementEntry& entry : ReadTable())
        if (entry.id == achievementId)
            name = NameOf(entry);
    pv::Log::Info("game service: achievement unlocked: " + achievementId);
    // The heading and the name on two lines: no word order or punctuation to get wrong in any language.
    m_toasts.push_back(
        {DesktopTexts::Get(DesktopText::AchievementUnlocked, "Achievement unlocked") + "\n" + name, -1.0});
    return true;
}

bool DesktopGameService::Submit(const std::string& leaderboardId, std::int64_t score)
{
    if (!m_signedIn)
    {
        pv::Log::Info("game service: not signed in, score for " + leaderboardId + " dropped");
        return false;
    }
    const bool best = m_store.Submit(leaderboardId, score);
    pv::Log::Info("game service: score " + std::to_string(score) + " on " + leaderboardId +
                  (best ? " (new best)" : ""));
    return best;
}

void DesktopGameService::ShowAchievements()
{
    // Throws before m_overlay is touched, so a refused request changes nothing. The lines built
    // below are a snapshot: an unlock made while the overlay is open appears only after the next
    // call.
    RequireSignedIn("achievements");
    DesktopOverlay overlay{DesktopTexts::Get(DesktopText::AchievementsTitle, "Achievements"), {}};
    for (const DesktopAchievementEntry& entry : Achievements())
        // Ballot boxes, not letters: a line takes the direction of its name's script.
        overlay.lines.push_back((entry.unlocked ? "\u2611 " : "\u2610 ") + NameOf(entry));
    if (overlay.lines.empty())
        overlay.lines.push_back(DesktopTexts::Get(DesktopText::NoAchievements, "(no achievements)"));
    m_overlay = std::move(overlay);
    pv::Log::Info("game service: achievements shown");
}

void DesktopGameService::ShowLeaderboards()
{
    RequireSignedIn("leaderboards");
    DesktopOverlay overlay{DesktopTexts::Get(DesktopText::LeaderboardsTitle, "Leaderboards"), {}};
    // Boards come in identifier order, as the map sorts them, and are listed by their identifiers.
    for (const auto& [board, score] : m_store.BestScores())
        overlay.lines.push_back(board + ": " + std::to_string(score));
    if (overlay.lines.empty())
        overlay.lines.push_back(DesktopTexts::Get(DesktopText::NoScores, "(no scores yet)"));
    m_overlay = std::move(overlay);
    pv::Log::Info("game service: leaderboards shown");
}

std::vector<DesktopAchievementEntry> DesktopGameService::Achievements() const
{
    std::vector<DesktopAchievementEntry> entries = ReadTable();
    std::set<std::string> listed;
    for (DesktopAchievementEntry& entry : entries)
    {
        entry.unlocked = m_store.IsUnlocked(entry.id);
        listed.insert(entry.id);
    }
    // Unlocks that the table does not list are added in identifier order, named by their
    // identifier. Their step stays 0, which tells NameOf not to look for a translated name.
    for (const auto& [id, when] : m_store.Unlocked())
        if (!listed.contains(id))
            entries.push_back({id, id, 0, 0, true});
    return entries;
}

std::vector<DesktopAchievementEntry> DesktopGameService::ReadTable() const
{
    std::vector<DesktopAchievementEntry> entries;
    pugi::xml_document doc;
    // An unset, missing or malformed table gives an empty list, not an error; Achievements then
    // lists just the stored unlocks.
    if (m_settings.achievementTable.empty() || !doc.load_file(m_settings.achievementTable.c_str()))
        return entries;
    // Rows of types 1, 1, 2, 1 get the steps 1, 2, 1, 3. The count runs on across sheets, and a
    // row without an ID is skipped before it can use up a step. Reordering rows of one type
    // therefore changes which translated name each gets.
    std::map<int, int> steps; // rows of each type so far
    for (const pugi::xml_node sheet : doc.document_element().children("목록순서"))
        for (const pugi::xml_node row : sheet.children())
        {
            const std::string id = row.attribute("ID").as_string();
            if (id.empty())
                continue;
            const std::string name = row.attribute("name").as_string();
            const int type = row.attribute("type").as_int();
            entries.push_back({id, name.empty() ? id : name, type, row.attribute("count").as_llong(), false,
                               ++steps[type]});
        }
    return entries;
}

std::string DesktopGameService::NameOf(const DesktopAchievementEntry& entry)
{
    return entry.step > 0 ? DesktopTexts::AchievementName(entry.type, entry.step, entry.name) : entry.name;
}

void DesktopGameService::RequireSignedIn(const char* what) const
{
    if (!m_signedIn)
        throw PluginError(std::string("not signed in to the game service; cannot show ") + what);
}

std::int64_t DesktopGameService::Now() const
{
    if (m_settings.unixNow)
        return m_settings.unixNow();
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}
