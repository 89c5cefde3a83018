#pragma once

/// The screen that opens the game service's achievements list (the lobby's controller). The login manager
/// finds it in the loaded scenes through this interface and calls it again once a sign-in started for the
/// list has succeeded.
class AchievementsScreen
{
public:
    virtual ~AchievementsScreen() = default;
    /// Signs in when needed and shows the achievements list.
    virtual void ConnectGameAchieve() = 0;
};
