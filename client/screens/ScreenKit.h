#pragma once
// The kit every screen of the game is built with, so that they share one look: interface nodes, images,
// labels in the language's face, buttons that feel pressed, and popups with a shade that takes every touch
// below them. Positions and sizes are design units of the 450 x 800 canvas, relative to the parent.
//
//     SceneObject& canvas = ScreenKit::AddCanvas(scene);
//     PopupParts popup = ScreenKit::AddPopup(canvas, "Exit Popup", {.size = {360, 260}, .titleCode =
//     10001301}); UIButton& yes = ScreenKit::AddButton(*popup.panel, "Yes", {.captionCode = 10001302,
//     .position = {-80, -70}}); yes.AddClickListener([this] { ExitApplication(); });
//
// A label given a text code shows that code's text in the current language, in the language's face, from the
// screen's first frame (LocalizedText, found above the label; AddCanvas and AddPopup add one); until then,
// and for a code the table lacks, it shows the text it was given. Other labels and text fields use the Latin
// face, which hands text of another script (a player's name) to that script's face.

#include "client/screens/ScreenStyle.h"
#include "engine/core/Color.h"
#include "engine/core/Ref.h"
#include "engine/core/Vector2.h"
#include "engine/render/FontFace.h"
#include "engine/render/TextCache.h"
#include "engine/ui/UIText.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace pv
{
class Scene;
class SceneObject;
class UIButton;
class UIImage;
class UILabel;
class UITextInput;
} // namespace pv

/// An image: a named sprite (none: a plain rectangle) in a colour.
struct ImageDef
{
    std::string sprite = "box";           ///< sprite name ("box", "button", "nation/flag_kr", ...)
    pv::Vector2 position{};               ///< centre, relative to the parent
    pv::Vector2 size{100.0f, 100.0f};     ///< design units
    pv::Color color = pv::Color::White(); ///< tint with alpha
    bool takesTouches = false;            ///< blocks touches to what lies below
};

/// A label.
struct LabelDef
{
    std::string text{};                          ///< text until the code's text is filled in (or for good)
    std::int32_t textCode = 0;                   ///< language table code (0: none)
    pv::Vector2 position{};                      ///< centre, relative to the parent
    pv::Vector2 size{300.0f, 40.0f};             ///< the text's rectangle; text wraps at its width
    float fontSize = ScreenStyle::kBodySize;     ///< em height
    pv::Color color = ScreenStyle::kText;        ///< colour with alpha
    pv::TextAlign align = pv::TextAlign::Center; ///< horizontal alignment
    pv::UIVerticalAlign vertical = pv::UIVerticalAlign::Middle;
    bool wrap = true; ///< wrap at the rectangle's width
    /// Above 0: the size may shrink down to this so that no word breaks across lines.
    float minFontSize = 0.0f;
    /// Above 0: the most lines that shrinking aims for.
    int maxLines = 0;
    /// A player's name: one line that shrinks down to ScreenStyle::kNameShrink of its size, then is cut
    /// with an ellipsis, so that a name of any length and script stays in its box.
    bool playerName = false;
};

/// How a button looks.
enum class ButtonKind
{
    Primary,   ///< cyan face, dark caption: the main action
    Secondary, ///< blue-grey face, light caption
    Offer,     ///< gold face, dark caption: a reward
    Danger,    ///< red face, light caption: leave or quit
    Warm,      ///< magenta face, light caption: the second main action
    Ghost,     ///< no face of its own, light caption (a picture is added by the screen)
};

/// A button: a face with a caption.
struct ButtonDef
{
    std::string caption{};                         ///< caption until the code's text is filled in
    std::int32_t captionCode = 0;                  ///< language table code of the caption (0: none)
    pv::Vector2 position{};                        ///< centre, relative to the parent
    pv::Vector2 size = ScreenStyle::kButtonSize;   ///< design units
    ButtonKind kind = ButtonKind::Primary;         ///< look
    float fontSize = ScreenStyle::kButtonTextSize; ///< caption em height
};

/// A popup: a shade over the whole screen and a panel with a title.
struct PopupDef
{
    pv::Vector2 size{380.0f, 300.0f};         ///< the panel
    pv::Vector2 position{};                   ///< the panel's centre
    std::string title{};                      ///< title until the code's text is filled in ("" and 0: none)
    std::int32_t titleCode = 0;               ///< language table code of the title
    pv::Color rim = ScreenStyle::kPanelRim;   ///< colour of the panel's glowing edge
    float shadeAlpha = ScreenStyle::kShade.a; ///< darkness of the shade
};

/// What AddPopup built.
struct PopupParts
{
    pv::SceneObject* root = nullptr;  ///< the popup's object: show or hide it
    pv::SceneObject* panel = nullptr; ///< the panel: put the popup's content here
    pv::UILabel* title = nullptr;     ///< the title (null when the popup has none)
    pv::UIImage* shade = nullptr;     ///< the full-screen shade that takes the touches
};

class ScreenKit
{
public:
    /// A root object "name" holding an interface canvas and a LocalizedText for its labels.
    static pv::SceneObject& AddCanvas(pv::Scene& scene, std::string name = "Canvas", int sortOrder = 0);
    /// The same on an object built by a template.
    static void MakeCanvas(pv::SceneObject& root, int sortOrder = 0);
    /// An empty interface node.
    static pv::SceneObject& AddNode(pv::SceneObject& parent, std::string name, pv::Vector2 position = {});
    /// An image on a new child object.
    static pv::UIImage& AddImage(pv::SceneObject& parent, std::string name, const ImageDef& def);
    /// A label on a new child object.
    static pv::UILabel& AddLabel(pv::SceneObject& parent, std::string name, const LabelDef& def);
    /// A button on a new child object; its caption is the child label "Text".
    static pv::UIButton& AddButton(pv::SceneObject& parent, std::string name, const ButtonDef& def);
    /// A button that is a picture (an icon), on a new child object.
    static pv::UIButton& AddIconButton(pv::SceneObject& parent, std::string name, std::string sprite,
                                       pv::Vector2 position, pv::Vector2 size = ScreenStyle::kIconButton);
    /// A one-line text field on a well, on a new child object.
    static pv::UITextInput& AddTextInput(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                         pv::Vector2 size, std::int32_t placeholderCode,
                                         std::string placeholder);
    /// A panel: a glowing edge around a face; put the panel's content on the returned object.
    static pv::SceneObject& AddPanel(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                     pv::Vector2 size, pv::Color rim = ScreenStyle::kPanelRim,
                                     pv::Color face = ScreenStyle::kPanel);
    /// A shade over the whole screen that takes every touch below it.
    static pv::UIImage& AddShade(pv::SceneObject& parent, std::string name, float alpha);
    /// A popup (see PopupDef) under parent, shown; it grows in each time it is shown.
    static PopupParts AddPopup(pv::SceneObject& parent, std::string name, const PopupDef& def);
    /// A popup built on the root of a template copy: the root itself is the popup.
    static PopupParts MakePopup(pv::SceneObject& root, const PopupDef& def);

    /// Face colour and caption colour of a button kind.
    static pv::Color FaceColor(ButtonKind kind);
    static pv::Color CaptionColor(ButtonKind kind);
    /// Shows the flag of a country code: two ASCII letters, or no flag at all.
    static void SetFlag(pv::UIImage& image, std::string_view country);
    /// A flag picture (hidden while it has no flag).
    static pv::UIImage& AddFlag(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                pv::Vector2 size = {24.0f, 16.5f});
    /// The first object of that name in a screen's own tree (depth first, root included), or null: a popup
    /// looks its parts up inside itself, since the lobby may hold other objects of those names.
    static pv::SceneObject* FindIn(pv::SceneObject& root, std::string_view name);
    /// The caption label of a button built by the kit, or null.
    static pv::UILabel* CaptionOf(const pv::UIButton& button);
};
