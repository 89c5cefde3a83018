// Captures of the screens on three shapes of screen, for a person to look at (build/captures/shape-*.png):
// the design size, a tall phone with a notch and a home indicator, and a tablet. The lobby, the stage list,
// the field in play, a demo game with its mark, and a stage closing in with its hint.

#include "client/core/CDefine.h"
#include "client/game/AutoPlayer.h"
#include "client/game/CObjectPoolingManager.h"
#include "client/game/Enemy.h"
#include "client/game/GameManager.h"
#include "client/game/Laser.h"
#include "client/game/StagePlayManager.h"
#include "engine/input/SafeArea.h"
#include "engine/render/RenderSystem.h"
#include "tests/client/scenes/SceneRun.h"

#include <gtest/gtest.h>

#include <string>

using scenes_test::RunSetup;
using scenes_test::SceneRun;

namespace
{
using Shape = scenes_test::ScreenShape;
constexpr Shape kShapes[] = {
    {"design", 450, 800, {}}, {"tall-phone", 540, 1170, {66, 0, 46, 0}}, {"tablet", 768, 1024, {}}};

class ShapeCapturesTest : public ::testing::Test
{
protected:
    ~ShapeCapturesTest() override
    {
        run.reset();
        CDefine::iEnterMainMenuCount = 0;
        AutoPlayer::requested = false;
        AutoPlayer::attract = false;
        pv::SafeArea::Report({});
    }

    /// Opens a scene on the shape and runs it for seconds of game time (drawing only the last frames).
    void Open(const Shape& shape, const std::string& scene, std::map<std::string, std::string> params,
              double seconds)
    {
        pv::SafeArea::Report(shape.insets);
        run = std::make_unique<SceneRun>();
        ASSERT_TRUE(run->Open(RunSetup{
            .scene = scene, .params = std::move(params), .width = shape.width, .height = shape.height}));
        Draw(false);
        const double end = run->Now() + seconds;
        run->Until([&] { return run->Now() >= end; }, 60 * 120);
        Draw(true);
        run->Frames(2);
    }
    void Draw(bool on) { run->Engine().GetSystem<pv::RenderSystem>()->SetDrawEnabled(on); }
    void Capture(const Shape& shape, const std::string& what)
    {
        EXPECT_FALSE(run->Capture(std::string("shape-") + shape.name + "-" + what).empty()) << what;
    }

    std::unique_ptr<SceneRun> run;
};
} // namespace

TEST_F(ShapeCapturesTest, TheScreensOnEveryShape)
{
    for (const Shape& shape : kShapes)
    {
        SCOPED_TRACE(shape.name);
        CDefine::iEnterMainMenuCount = 0; // a first opening: no review popup over it
        Open(shape, "LobyScene", {}, 0.0);
        Draw(false);
        run->RealSeconds(4.5); // the cover goes, the banner comes
        Draw(true);
        run->Frames(2);
        Capture(shape, "lobby");

        Open(shape, "StageListScene", {}, 0.5);
        Capture(shape, "stage-list");

        AutoPlayer::requested = true;
        Open(shape, "GamePlayScene", {{"mode", "Challenge"}}, 8.0);
        Capture(shape, "play");
        AutoPlayer::attract = true;
        Open(shape, "GamePlayScene", {{"mode", "Challenge"}}, 3.0);
        Capture(shape, "demo");
        AutoPlayer::requested = false;
        AutoPlayer::attract = false;

        // A stage whose enemies are all gone with bricks left: the hint, the rows closing in (the stage is
        // told its last row is out after its second).
        Open(shape, "StagePlayScene", {{"stage", "1"}}, 7.0);
        GameManager::blockMaxValue = 5;
        const std::vector<pv::Ref<Enemy>> enemies = GameManager::EnemyMoves;
        for (const pv::Ref<Enemy>& enemy : enemies)
        {
            if (enemy && !enemy->IsDead())
                enemy->DestoryEnemies();
        }
        for (const pv::Ref<pv::SceneObject>& laser : CObjectPoolingManager::instance()->poolingObjectsList)
        {
            if (laser && laser->IsActiveInHierarchy())
                laser->GetComponent<Laser>()->InActiveGameObject();
        }
        run->Until([&] { return run->Engine().FindObjectOfType<StagePlayManager>()->IsClosingIn(); }, 600);
        run->Frames(20);
        Capture(shape, "stage-closing-in");
    }
}
