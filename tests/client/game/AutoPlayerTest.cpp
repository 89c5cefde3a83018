// The autoplay's aim: where a falling laser crosses the bar's height, and where the bar must stand to send it
// at a target; and, in play, that it beats a bar that stands still.

#include "PlayFixture.h"

#include "client/game/AutoPlayer.h"

using namespace game_test;

TEST(AutoPlayerAimTest, PredictsTheCrossingWithWallReflections)
{
    struct Case
    {
        pv::Vector2 position;
        pv::Vector2 velocity;
        float expectedX;
        float expectedTime;
    };
    const float half = 2.0f;
    const Case cases[] = {
        {{0.0f, 4.0f}, {0.0f, -2.0f}, 0.0f, 2.0f},   // straight down
        {{0.0f, 4.0f}, {1.5f, -2.0f}, 1.0f, 2.0f},   // off the right wall once: 3 -> 1
        {{0.0f, 4.0f}, {-4.5f, -2.0f}, -1.0f, 2.0f}, // off both walls: -9 -> -1
        {{1.0f, 0.0f}, {0.0f, -3.0f}, 1.0f, 0.0f},   // already at the height
    };
    for (const Case& c : cases)
    {
        const auto crossing = AutoPlayer::PredictCrossing(c.position, c.velocity, 0.0f, half);
        ASSERT_TRUE(crossing);
        EXPECT_NEAR(crossing->x, c.expectedX, 1e-5f);
        EXPECT_NEAR(crossing->y, c.expectedTime, 1e-5f);
    }
    EXPECT_FALSE(AutoPlayer::PredictCrossing({0.0f, 4.0f}, {1.0f, 2.0f}, 0.0f, half));   // rising
    EXPECT_FALSE(AutoPlayer::PredictCrossing({0.0f, -1.0f}, {0.0f, -2.0f}, 0.0f, half)); // already past
}

TEST(AutoPlayerAimTest, TheBarItChoosesSendsTheLaserAtTheTarget)
{
    const float barY = -3.9f;
    const float width = 1.2f;
    const pv::Vector2 target{1.0f, 0.0f};
    const float contactX = 0.2f;
    const float barX = AutoPlayer::AimBar(contactX, target, barY, width);
    // The bounce rule: the offset from the bar's centre over its width, times three, across; one up.
    const pv::Vector2 direction{Laser::HitFactor({contactX, 0.0f}, {barX, 0.0f}, width), 1.0f};
    EXPECT_NEAR(direction.x / direction.y, (target.x - contactX) / (target.y - barY), 1e-4f);
    // A target far to the side asks for more than the bar can give: the contact stays on the bar.
    const float farBar = AutoPlayer::AimBar(contactX, {-30.0f, -3.0f}, barY, width);
    EXPECT_LE(std::abs(farBar - contactX), width * 0.5f);
}

TEST_F(PlayTest, TheAutoplayMovesTheBarThroughTouchesAndBeatsAStillBar)
{
    const auto play = [&](bool autoplay)
    {
        ResetRoundState();
        this->autoplay = autoplay;
        Open("Challenge", 450, 800, 11);
        Seconds(120.0);
        const std::int64_t contacts = GameStats::laserBarContacts;
        const bool touched = Input().TouchCount() > 0;
        runner.reset();
        return std::pair{contacts, touched};
    };
    const auto [still, stillTouched] = play(false);
    const auto [auto_, autoTouched] = play(true);
    EXPECT_FALSE(stillTouched);
    EXPECT_TRUE(autoTouched); // its finger is down in the lower half
    EXPECT_GT(auto_, still * 3 / 2);
}
