// The bomb warning in the real play scene: a threat in the warning area starts the image blinking every
// 0.3 s while a bomb is available, a broken brick is no threat, and the blinking goes on until the bomb is
// spent, which hides the image.

#include "EndGameFixture.h"

#include "client/game/AutoPlayer.h"

using namespace endgame_test;

namespace
{
/// Where the warning area lies: the two rows above the game-over line.
constexpr pv::Vector2 kInTheArea{0.0f, PlayLayout::kGameOverLineY + PlayLayout::kCellHeight};
} // namespace

class BombNotifierTest : public EndGameTest
{
protected:
    void SetUp() override
    {
        OpenQuiet("Challenge");
        ReopenWithBombs(1);
        WithoutGameOverLine(); // blocks placed this low would reach it within a step
    }
    bool Shown() { return Notifier().IsWarningShown(); }
    /// The game times at which the warning image turned on or off over some seconds.
    std::vector<double> Toggles(double seconds)
    {
        std::vector<double> at;
        bool shown = Shown();
        const double end = Now() + seconds;
        while (Now() < end && runner->StepFrame())
        {
            if (Shown() != shown)
            {
                shown = Shown();
                at.push_back(Now());
            }
        }
        return at;
    }
};

TEST_F(BombNotifierTest, ABrokenBrickInTheAreaStartsNoWarning)
{
    Brick& brick = *Place(false, kInTheArea).GetComponent<Brick>();
    Frames(1);
    brick.BombExecution(); // broken: its sprite is gone while it lingers for its removal
    EXPECT_TRUE(Toggles(0.9).empty());
    EXPECT_FALSE(Notifier().isSomethingHere);
    Place(false, kInTheArea); // a whole brick does
    EXPECT_FALSE(Toggles(1.0).empty());
}

TEST_F(BombNotifierTest, TheWarningBlinksEveryThreeTenthsUntilTheBombIsSpent)
{
    pv::SceneObject& enemy = Place(true, kInTheArea);
    std::vector<double> toggles = Toggles(1.0);
    ASSERT_GE(toggles.size(), 2u);
    EXPECT_LE(toggles.front(), 0.7); // within two checks of 0.3 s, then a blink's half-period
    for (std::size_t i = 1; i < toggles.size(); ++i)
        EXPECT_NEAR(toggles[i] - toggles[i - 1], 0.3, 0.02);
    // The threat goes; the warning goes on.
    enemy.Destroy();
    toggles = Toggles(1.2);
    EXPECT_GE(toggles.size(), 3u);
    // The bomb is spent: the image hides within a check and stays hidden.
    Bomb().myBombButton->Click();
    Seconds(0.4);
    EXPECT_FALSE(Shown());
    EXPECT_TRUE(Toggles(1.0).empty());
    EXPECT_FALSE(Notifier().isSomethingHere);
}

TEST_F(EndGameTest, WithoutABombAThreatInTheAreaShowsNoWarning)
{
    OpenQuiet("Challenge");
    ReopenWithBombs(0);
    WithoutGameOverLine();
    Place(true, kInTheArea);
    Seconds(1.5);
    EXPECT_FALSE(Notifier().IsWarningShown());
    EXPECT_FALSE(Notifier().isSomethingHere);
}

TEST_F(EndGameTest, TheAutoplayTapsTheBombButtonWhenTheWarningComesOn)
{
    OpenQuiet("Challenge");
    AutoPlayer::requested = true; // the reopened scene plays itself
    ReopenWithBombs(1);
    WithoutGameOverLine();
    ASSERT_NE(Engine().FindObjectOfType<AutoPlayer>(), nullptr);
    Seconds(1.0);
    EXPECT_TRUE(Bomb().IsBombUsable()) << "no threat, no bomb";
    Place(true, kInTheArea);
    Seconds(1.0);
    AutoPlayer::requested = false;
    EXPECT_FALSE(Bomb().IsBombUsable());
    EXPECT_EQ(Engine().GetSettings().GetInt("Bomb : ", -1), 0);
}
