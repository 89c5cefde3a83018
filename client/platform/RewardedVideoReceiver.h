#pragma once

/// A screen component that asks AdManager for a rewarded video (the lobby, the play scene's pause
/// controller). AdManager finds it in the loaded scenes through this interface, tells it when the video it
/// asked for shows, and hands it that video's reward once, on the main thread, if it still exists then.
class RewardedVideoReceiver
{
public:
    virtual ~RewardedVideoReceiver() = default;
    /// The main service's video this screen asked for is now showing.
    virtual void OnRewardedVideoShown() {}
    /// The video this screen asked for was watched to the end.
    virtual void OnRewardedVideoRewarded() = 0;
};
