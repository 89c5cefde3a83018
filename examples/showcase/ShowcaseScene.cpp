/*
 * Builds the whole demo in code: a physics field in world units, and an interface in canvas units
 * around it. BuildShowcaseScene sets up the camera, music, walls and balls first, then the
 * controller, and the canvas last, since the buttons and the text field capture the controller in
 * their handlers. The small interface helpers create an object under a parent, add its components
 * and return a reference for further set-up. The controller receives refs to what it must drive
 * later, and the handlers made here only forward events to it.
 */
#include "examples/showcase/ShowcaseScene.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundSynth.h"
#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/Body.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CircleCollider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TextLabel.h"
#include "engine/render/TrailRenderer.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIScrollList.h"
#include "engine/ui/UITextInput.h"
#include "examples/showcase/BouncingBall.h"
#include "examples/showcase/ShowcaseController.h"

#include <array>
#include <cmath>
#include <numbers>
#include <string>

namespace pv
{

namespace
{

// The field: world units, camera view 10 tall (5.625 wide on the 450 x 800 canvas).
constexpr float kFieldTop = 2.85f;
constexpr float kFieldBottom = -2.1f;
// Half the view width is 2.8125; a side wall centred at 2.7 reaches out to 2.74, so it stays just
// inside the view.
constexpr float kFieldHalfWidth = 2.7f;
constexpr float kWallThickness = 0.08f;

const Color kPanel{0.08f, 0.1f, 0.2f, 0.92f};
const Color kAccent{0.25f, 0.75f, 1.0f, 1.0f};

// ---- world ----------------------------------------------------------------------------------------------

void AddWall(Scene& scene, Vector2 centre, Vector2 size)
{
    SceneObject& wall = scene.CreateObject("Wall");
    wall.GetTransform().SetPosition({centre.x, centre.y, 0});
    auto& sprite = wall.AddComponent<SpriteRenderer>();
    sprite.SetSprite("white");
    sprite.SetSize(size);
    sprite.SetColor({0.3f, 0.5f, 1.0f, 0.7f});
    sprite.SetBlendMode(BlendMode::Additive);
    // The collider takes the sprite's size, so balls bounce exactly where the wall is drawn.
    auto& collider = wall.AddComponent<BoxCollider>(size);
    // No friction and full restitution: a contact turns the velocity around without slowing the
    // slide along the wall.
    collider.SetMaterial({.friction = 0.0f, .restitution = 1.0f});
}

void AddBalls(Scene& scene)
{
    Random& random = scene.GetEngine().GetRandom();
    const std::array<Color, 5> colors = {Color{1, 0.3f, 0.5f}, Color{0.3f, 1, 0.6f}, Color{0.4f, 0.6f, 1},
                                         Color{1, 0.85f, 0.3f}, Color{0.8f, 0.4f, 1}};
    for (std::size_t i = 0; i < colors.size(); ++i)
    {
        SceneObject& ball = scene.CreateObject("Ball");
        // The balls start on a falling diagonal, from (-2, 1.5) to (2, -0.1). Neighbours are about
        // 1.08 apart, well over the 0.32 diameter, so none overlap at the start.
        ball.GetTransform().SetPosition(
            {-2.0f + static_cast<float>(i), 1.5f - 0.4f * static_cast<float>(i), 0});
        auto& sprite = ball.AddComponent<SpriteRenderer>();
        sprite.SetSprite("circle");
        sprite.SetSize({0.32f, 0.32f});
        sprite.SetColor(colors[i]);
        sprite.SetSortingOrder(2);
        auto& trail = ball.AddComponent<TrailRenderer>();
        trail.SetTime(0.45f);
        trail.SetWidth(0.22f, 0.0f);
        trail.SetColors(colors[i].WithAlpha(0.9f), colors[i].WithAlpha(0.0f));
        // Below the ball's order of 2, so the trail is drawn behind it.
        trail.SetSortingOrder(1);
        auto& body = ball.AddComponent<Body>(BodyType::Dynamic);
        body.SetGravityScale(0.0f);
        body.SetFixedRotation(true);
        // Asks for continuous collision, so that a fast ball does not pass through a wall only
        // 0.08 thick within one step.
        body.SetBullet(true);
        const float angle = random.Range(0.0f, 2.0f * std::numbers::pi_v<float>);
        constexpr float kSpeed = 3.2f;
        // A random direction of unit length times kSpeed. BouncingBall gets the same constant
        // below, so the first physics step has nothing to correct.
        body.SetVelocity({std::cos(angle) * kSpeed, std::sin(angle) * kSpeed});
        // Half of the 0.32 sprite size; change the two together.
        auto& collider = ball.AddComponent<CircleCollider>(0.16f);
        collider.SetMaterial({.friction = 0.0f, .restitution = 1.0f});
        ball.AddComponent<BouncingBall>(kSpeed);
    }
}

std::vector<Ref<SceneObject>> AddBoxes(Scene& scene)
{
    std::vector<Ref<SceneObject>> boxes;
    for (int i = 0; i < 3; ++i)
    {
        SceneObject& box = scene.CreateObject("Box");
        // Box 0 starts at (-2, -0.9), box 1 at (2, -1.35) and box 2 at (-2, -1.8). These are the
        // opposite ends to the controller's first targets, so the first move crosses the field.
        // The 0.45 between rows leaves a gap of 0.15 between boxes 0.3 tall.
        box.GetTransform().SetPosition({i % 2 == 0 ? -2.0f : 2.0f, -0.9f - 0.45f * static_cast<float>(i), 0});
        auto& sprite = box.AddComponent<SpriteRenderer>();
        sprite.SetSprite("box");
        sprite.SetSize({0.7f, 0.3f});
        sprite.SetColor({0.6f, 0.6f, 1.0f, 0.9f});
        boxes.push_back(box.GetRef());
    }
    return boxes;
}

// ---- interface ------------------------------------------------------------------------------------------

SceneObject& AddUi(Scene& scene, SceneObject& parent, const char* name, Vector2 position)
{
    SceneObject& object = scene.CreateObject(name);
    object.SetParent(&parent, false);
    // Set after the parenting, so the position counts from the parent and the element moves along
    // with it.
    object.GetTransform().SetLocalPosition({position.x, position.y, 0});
    return object;
}

UILabel& AddLabel(Scene& scene, SceneObject& parent, const char* text, FontFace face, Vector2 position,
                  Vector2 size, float fontSize, Color color = Color::White())
{
    auto& label = AddUi(scene, parent, "Label", position).AddComponent<UILabel>();
    label.SetText(text);
    label.SetFont(face);
    label.SetSize(size);
    label.SetFontSize(fontSize);
    label.SetColor(color);
    return label;
}

UIButton& AddButton(Scene& scene, SceneObject& parent, const char* name, const char* caption,
                    Vector2 position, Vector2 size)
{
    SceneObject& object = AddUi(scene, parent, name, position);
    auto& image = object.AddComponent<UIImage>();
    image.SetSprite("button");
    image.SetSize(size);
    image.SetColor(kAccent);
    // The caption is a child at the button's centre with the button's full size, so it follows the
    // button when that is moved or hidden.
    AddLabel(scene, object, caption, FontFace::Latin, {0, 0}, size, 20, Color::White());
    return object.AddComponent<UIButton>();
}

void AddLanguages(Scene& scene, SceneObject& canvas)
{
    AddLabel(scene, canvas, "Prism Volley engine", FontFace::Latin, {0, 372}, {440, 40}, 28, kAccent);
    struct Line
    {
        const char* text;
        FontFace face;
        Vector2 at;
    };
    const Line lines[] = {
        {"Hello, world!", FontFace::Latin, {-112, 332}},
        {"안녕하세요, 세계", FontFace::Korean, {112, 332}},
        {"こんにちは世界", FontFace::Japanese, {-112, 298}},
        {"你好，世界", FontFace::Chinese, {112, 298}},
        {"สวัสดีชาวโลก", FontFace::Thai, {-112, 262}},
    };
    for (const Line& line : lines)
    {
        AddLabel(scene, canvas, line.text, line.face, line.at, {220, 34}, 22);
    }
    const char* flags[] = {"kr", "jp", "cn", "th", "gb"};
    for (int i = 0; i < 5; ++i)
    {
        // The flags share the height of the Thai greeting and fill the free right half of that
        // line, at x = 50 to 210.
        auto& flag = AddUi(scene, canvas, "Flag", {50.0f + 40.0f * static_cast<float>(i), 262})
                         .AddComponent<UIImage>();
        flag.SetSprite(std::string("nation/flag_") + flags[i]);
        flag.SetSize({32, 22});
        flag.SetRaycastTarget(false);
    }
}

void AddRanking(Scene& scene, SceneObject& canvas)
{
    SceneObject& frame = AddUi(scene, canvas, "Ranking", {-112, -290});
    auto& back = frame.AddComponent<UIImage>();
    back.SetSprite("box");
    back.SetSize({210, 200});
    back.SetColor(kPanel);
    SceneObject& listObject = AddUi(scene, frame, "List", {0, 0});
    auto& list = listObject.AddComponent<UIScrollList>();
    // Leaves a rim of 5 units of the frame visible on each side. The 20 rows of 34 with gaps of 4
    // need 756 units, far more than 190, so there is something to scroll.
    list.SetSize({200, 190});
    list.SetSpacing(4);
    list.SetPadding(4, 4);
    SceneObject& content = AddUi(scene, listObject, "Content", {0, 0});
    const char* countries[] = {"kr", "jp", "us", "th", "cn", "de", "fr", "br"};
    for (int i = 0; i < 20; ++i)
    {
        SceneObject& row = AddUi(scene, content, "Row", {0, 0});
        auto& rowImage = row.AddComponent<UIImage>();
        rowImage.SetSprite("box");
        rowImage.SetSize({190, 34});
        rowImage.SetColor(i % 2 == 0 ? Color{0.2f, 0.25f, 0.45f, 1} : Color{0.15f, 0.18f, 0.35f, 1});
        // The columns are placed from the row's centre: the rank spans -93 to -67, the flag -64 to
        // -40 and the name -40 to 50.
        auto& rank =
            AddLabel(scene, row, std::to_string(i + 1).c_str(), FontFace::Latin, {-80, 0}, {26, 30}, 16);
        rank.SetRaycastTarget(false);
        auto& flag = AddUi(scene, row, "Flag", {-52, 0}).AddComponent<UIImage>();
        // Eight countries serve 20 rows, so row 8 starts again with the first flag.
        flag.SetSprite(std::string("nation/flag_") + countries[i % 8]);
        flag.SetSize({24, 16});
        flag.SetRaycastTarget(false);
        // Nicknames in any script: a label in the Latin face switches to the face of the letters.
        const char* nicknames[] = {"민수", "さくら", "Player107", "สมชาย", "小龙", "Alex"};
        // The first six rows use the table; later ones get a made-up name, such as Player142 for i
        // = 6. The check on i also keeps the index inside the table.
        const std::string name = i < 6 ? nicknames[i] : "Player" + std::to_string(100 + i * 7);
        auto& nick = AddLabel(scene, row, name.c_str(), FontFace::Latin, {5, 0}, {90, 30}, 15);
        nick.SetAlignment(TextAlign::Left);
        // Points fall with the rank, from 9800 in the first row to 2010 in the last, so the order
        // looks right without sorting.
        const std::string points = std::to_string(9800 - i * 410);
        auto& score = AddLabel(scene, row, points.c_str(), FontFace::Latin, {70, 0}, {50, 30}, 15, kAccent);
        score.SetAlignment(TextAlign::Right);
    }
}

void AddPopup(Scene& scene, SceneObject& canvas, ShowcaseController& controller)
{
    SceneObject& popup = AddUi(scene, canvas, "Popup", {0, 0});
    auto& shade = popup.AddComponent<UIImage>(); // blocks touches to everything below
    // Matches the 450 x 800 canvas, so no button stays reachable around the panel.
    shade.SetSize({450, 800});
    shade.SetColor({0, 0, 0, 0.6f});
    SceneObject& panel = AddUi(scene, popup, "Panel", {0, 40});
    auto& panelImage = panel.AddComponent<UIImage>();
    panelImage.SetSprite("box");
    panelImage.SetSize({340, 260});
    panelImage.SetColor(kPanel);
    AddLabel(scene, panel, "A popup is an object shown and hidden. It takes every touch while it is open.",
             FontFace::Latin, {0, 60}, {300, 110}, 20);
    UIButton& link = AddButton(scene, panel, "Link", "Open debian.org", {0, -35}, {220, 48});
    // The handlers hold the controller by reference, so it must live as long as the buttons do;
    // both belong to this scene.
    link.AddClickListener([&controller] { controller.OpenLink(); });
    UIButton& close = AddButton(scene, panel, "Close", "Close", {0, -95}, {140, 44});
    close.AddClickListener([&controller] { controller.ShowPopup(false); });
    // The ref is the controller's way to show the popup again. Hiding comes last, once the
    // children and handlers are in place.
    controller.popup = popup.GetRef();
    popup.SetActive(false);
}

void AddControls(Scene& scene, SceneObject& canvas, ShowcaseController& controller)
{
    SceneObject& field = AddUi(scene, canvas, "NameField", {112, -205});
    auto& fieldBack = field.AddComponent<UIImage>();
    fieldBack.SetSprite("box");
    fieldBack.SetSize({210, 44});
    fieldBack.SetColor({0.12f, 0.14f, 0.28f, 1});
    auto& input = field.AddComponent<UITextInput>();
    // Same size as the background image, so the field's own rectangle matches the box the user
    // sees.
    input.SetSize({210, 44});
    input.SetPlaceholder("Type a name");
    // Counted in UTF-16 units: 16 Hangul syllables fit, but only 8 emoji that take a surrogate
    // pair each.
    input.SetMaxLength(16);
    // Starts from the current style and changes the size alone, so left alignment and no wrapping
    // are kept.
    UITextStyle style = input.GetStyle();
    style.fontSize = 20;
    input.SetStyle(style);
    input.AddChangeListener([&controller](const std::string& text) { controller.OnNameChanged(text); });

    UILabel& echo = AddLabel(scene, canvas, "Type a name above", FontFace::Latin, {112, -246}, {210, 30}, 17,
                             {0.8f, 0.9f, 1.0f, 1});
    // Until this is set, name changes have no visible effect, because the controller skips an
    // empty ref.
    controller.echo = Ref<UILabel>(&echo);

    UIButton& burst = AddButton(scene, canvas, "Burst", "Burst!", {112, -294}, {210, 50});
    burst.AddClickListener([&controller] { controller.OnBurstButton(); });
    UIButton& popup = AddButton(scene, canvas, "Open popup", "Popup", {62, -350}, {100, 44});
    popup.AddClickListener([&controller] { controller.ShowPopup(true); });
    UIButton& music = AddButton(scene, canvas, "Music", "Music", {162, -350}, {100, 44});
    music.AddClickListener([&controller] { controller.ToggleMusic(); });

    UILabel& status = AddLabel(scene, canvas, "Drag the list, type, press the buttons", FontFace::Latin,
                               {0, -392}, {440, 18}, 13, {0.6f, 0.7f, 0.9f, 1});
    controller.status = Ref<UILabel>(&status);

    // The fill bar: how far the list has been scrolled is not needed; it shows a partly filled image.
    auto& meter = AddUi(scene, canvas, "Meter", {0, 232}).AddComponent<UIImage>();
    meter.SetSize({420, 8});
    meter.SetColor(kAccent);
    // A fixed value: 0.62 of the 420 units is about 260 filled.
    meter.SetFillAmount(0.62f);
    meter.SetRaycastTarget(false);
}

} // namespace

void BuildShowcaseScene(Scene& scene, bool headless)
{
    Engine& engine = scene.GetEngine();
    PhysicsWorld::Of(engine).SetGravity({0, 0});

    SceneObject& cameraObject = scene.CreateObject("Main Camera");
    auto& camera = cameraObject.AddComponent<Camera>();
    // The field limits above are chosen for this height; changing it moves the walls relative to
    // the interface.
    camera.SetViewHeight(10.0f);
    camera.SetBackgroundColor({0.02f, 0.02f, 0.07f, 1});
    auto& music = cameraObject.AddComponent<AudioSource>();
    music.SetClip(AudioSystem::Of(engine).GetService().GetClip(SoundSynth::kMusicName));
    // Only set up here; the controller starts playback in its OnStart.
    music.SetLoop(true);
    music.SetVolume(0.5f);

    const float width = 2 * kFieldHalfWidth;
    const float height = kFieldTop - kFieldBottom;
    // The top and bottom walls are one thickness longer than the field, from -2.74 to 2.74, so
    // they reach the outer faces of the side walls and close the corners.
    AddWall(scene, {0, kFieldTop}, {width + kWallThickness, kWallThickness});
    AddWall(scene, {0, kFieldBottom}, {width + kWallThickness, kWallThickness});
    AddWall(scene, {-kFieldHalfWidth, (kFieldTop + kFieldBottom) / 2}, {kWallThickness, height});
    AddWall(scene, {kFieldHalfWidth, (kFieldTop + kFieldBottom) / 2}, {kWallThickness, height});
    AddBalls(scene);

    SceneObject& label = scene.CreateObject("World label");
    label.GetTransform().SetPosition({0, 0.2f, 0});
    auto& worldText = label.AddComponent<TextLabel>();
    worldText.SetText("42");
    worldText.SetFontSize(0.9f);
    worldText.SetColor({1, 1, 1, 0.25f});

    SceneObject& sparks = scene.CreateObject("Particles");
    auto& particles = sparks.AddComponent<ParticleSystem>();
    // Above the balls (2) and their trails (1), so sparks show in front of them.
    particles.SetSortingOrder(5);

    SceneObject& controllerObject = scene.CreateObject("Showcase");
    auto& controller = controllerObject.AddComponent<ShowcaseController>(headless);
    // OnStart reads the boxes and the music, so these refs must be filled before it runs.
    controller.particles = Ref<ParticleSystem>(&particles);
    controller.boxes = AddBoxes(scene);
    controller.music = Ref<AudioSource>(&music);

    SceneObject& canvas = scene.CreateObject("Canvas");
    canvas.AddComponent<UICanvas>();
    AddLanguages(scene, canvas);
    AddRanking(scene, canvas);
    AddControls(scene, canvas, controller);
    // Added last, after the other children of the canvas, because its shade has to lie over them.
    AddPopup(scene, canvas, controller);
}

} // namespace pv
