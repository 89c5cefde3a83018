/*
 * Runs placeholder ads as steps against a real-time clock. Timed actions wait in a map keyed by
 * due time, and Tick first runs those due, then moves the one full-screen ad towards its reward,
 * skip or automatic close. Present fills m_showing and Finish empties it, whichever way the ad
 * ends. Banners are separate: callers own their slots, and the stage walks weak pointers to find
 * the one to draw or press.
 */
#include "client/platform/desktop/DesktopAdStage.h"

#include "client/platform/desktop/DesktopAdView.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

#include <algorithm>
#include <string>

DesktopAdStage::DesktopAdStage(DesktopAdSettings settings) : m_settings(settings) {}

float DesktopAdStage::LoadSeconds() const
{
    return m_settings.fill == DesktopAdFill::Slow ? m_settings.slowLoadSeconds : m_settings.loadSeconds;
}

double DesktopAdStage::Now() const
{
    const pv::Engine* engine = pv::Engine::Current();
    return engine ? engine->GetClock().GetRealTime() : m_now;
}

void DesktopAdStage::After(double seconds, std::function<void()> action)
{
    EnsureView();
    // A negative delay counts as zero. With 1.0 second added at 10.0 the key is 11.0, and emplace
    // puts equal keys behind those already there.
    m_actions.emplace(Now() + std::max(0.0, seconds), std::move(action));
}

void DesktopAdStage::EnsureView()
{
    if (m_view)
        return;
    // weak_from_this gives an empty pointer unless a shared_ptr owns the stage, and a view without
    // a stage ticks nothing.
    if (pv::Engine* engine = pv::Engine::Current())
        m_view = &DesktopAdView::Ensure(*engine, weak_from_this());
}

void DesktopAdStage::Tick(double realNow)
{
    m_now = realNow;
    RunDueActions(realNow);
    if (!m_showing)
        return;
    const double elapsed = Elapsed();
    const bool video = m_showing->kind == DesktopFullScreenAd::Kind::RewardedVideo;
    // Tested before the reward: even if one long frame jumps from 1 s to 6 s, past both 1.5 and 5,
    // the video ends as skipped.
    if (video && m_settings.fill == DesktopAdFill::Skip && !m_showing->rewarded &&
        elapsed >= m_settings.skipSeconds)
    {
        pv::Log::Info("ads (placeholder): the viewer skips the video");
        Finish(DesktopAdOutcome::Skipped);
        return;
    }
    if (video && !m_showing->rewarded && elapsed >= m_settings.videoSeconds)
    {
        // Set before the callback so the reward comes once per showing.
        m_showing->rewarded = true;
        pv::Log::Info("ads (placeholder): the video played to its end");
        if (m_showing->onReward)
            m_showing->onReward();
    }
    const double closeAt =
        (video ? m_settings.videoSeconds : m_settings.interstitialSeconds) + m_settings.autoCloseSeconds;
    // m_showing is tested again because onReward may have closed the ad. By default a video closes
    // at 5.0 + 0.5 = 5.5 s.
    if (m_showing && m_settings.autoClose && elapsed >= closeAt)
        Close();
}

void DesktopAdStage::RunDueActions(double now)
{
    // An action may add others, also due at once: take them one at a time.
    while (!m_actions.empty() && m_actions.begin()->first <= now)
    {
        // Moved out and erased before it runs, so an action that adds to the map cannot disturb
        // its own entry.
        const auto first = m_actions.begin();
        const std::function<void()> action = std::move(first->second);
        m_actions.erase(first);
        if (action)
            action();
    }
}

bool DesktopAdStage::Present(DesktopFullScreenAd ad)
{
    if (m_showing)
    {
        pv::Log::Warning("ads (placeholder): a full-screen ad is up already; " + ad.unit + " is not shown");
        // The refused ad's callbacks stay uncalled; the caller has only this result to go by.
        return false;
    }
    EnsureView();
    ad.shownAt = Now();
    ad.rewarded = false;
    pv::Log::Info("ads (placeholder): showing " + ad.unit + " of the " + ad.service);
    m_showing = std::move(ad);
    return true;
}

double DesktopAdStage::Elapsed() const
{
    return m_showing ? std::max(0.0, Now() - m_showing->shownAt) : 0.0;
}

double DesktopAdStage::CountdownLeft() const
{
    if (!m_showing)
        return 0.0;
    const double length = m_showing->kind == DesktopFullScreenAd::Kind::RewardedVideo
                              ? m_settings.videoSeconds
                              : m_settings.interstitialSeconds;
    return std::max(0.0, length - Elapsed());
}

bool DesktopAdStage::CanClose() const
{
    if (!m_showing)
        return false;
    return m_showing->kind == DesktopFullScreenAd::Kind::RewardedVideo ||
           Elapsed() >= m_settings.interstitialSeconds;
}

void DesktopAdStage::Close()
{
    if (!CanClose())
        return;
    if (m_showing->kind == DesktopFullScreenAd::Kind::Interstitial)
        Finish(DesktopAdOutcome::Closed);
    else
        Finish(m_showing->rewarded ? DesktopAdOutcome::Finished : DesktopAdOutcome::Skipped);
}

void DesktopAdStage::Finish(DesktopAdOutcome outcome)
{
    // m_showing is emptied before onClosed runs, so the handler can present the next ad at once.
    // Both callers have made sure an ad is up.
    DesktopFullScreenAd ad = std::move(*m_showing);
    m_showing.reset();
    pv::Log::Info("ads (placeholder): " + ad.unit + " " + std::string(DesktopAdOutcomeName(outcome)));
    if (ad.onClosed)
        ad.onClosed(outcome);
}

std::shared_ptr<DesktopBannerSlot> DesktopAdStage::AddBanner(AdSize size, AdPosition position,
                                                             std::string unit)
{
    EnsureView();
    auto slot = std::make_shared<DesktopBannerSlot>();
    slot->id = NextId();
    slot->size = size;
    slot->position = position;
    slot->unit = std::move(unit);
    std::erase_if(m_banners, [](const std::weak_ptr<DesktopBannerSlot>& b) { return b.expired(); });
    m_banners.push_back(slot);
    return slot;
}

const DesktopBannerSlot* DesktopAdStage::ShownBanner(AdSize size) const
{
    for (const auto& weak : m_banners)
        if (const auto banner = weak.lock(); banner && banner->size == size && banner->IsShown())
            return banner.get();
    return nullptr;
}

void DesktopAdStage::PressBanner(AdSize size)
{
    for (const auto& weak : m_banners)
        if (const auto banner = weak.lock(); banner && banner->size == size && banner->IsShown())
        {
            ++banner->clicks;
            pv::Log::Info("ads (placeholder): banner pressed; a real ad would open the advertiser's page");
            if (banner->onPressed)
                banner->onPressed();
            // The handler may have added a banner and so reallocated the list; leaving now keeps
            // the loop off the old iterator.
            return;
        }
}
