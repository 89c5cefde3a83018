/*
 * Builds the widgets that screens are made of, from plain definition structs. The larger builders
 * are put together from the small ones: AddNode makes the positioned child, AddImage and AddLabel
 * dress it, and buttons, panels and popups combine these. Labels with a text code are handed to
 * the nearest LocalizedText at or above them, so a canvas or popup has to carry that component
 * before its labels are added. The builders return references or pointers to objects that belong
 * to the scene tree, not to the caller.
 */
#include "client/screens/ScreenKit.h"

#include "client/screens/ButtonPressLook.h"
#include "client/screens/LocalizedText.h"
#include "client/screens/PopupOpenLook.h"
#include "client/screens/ScreenText.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/DesignCanvas.h"
#include "engine/ui/UIButton.h"
#include "engine/ui/UICanvas.h"
#include "engine/ui/UIImage.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UISafeAreaFit.h"
#include "engine/ui/UITextInput.h"

#include <vector>

namespace
{
// AddButton names the caption child with this and CaptionOf looks it up by it, so both must use
// the same constant.
constexpr const char* kCaptionName = "Text";
/// Captions and texts of the language table shrink down to this share of their size rather than break a
/// word or run out of their box.
constexpr float kCaptionShrink = 0.6f;

// Code 0 means the label has no table text. With no LocalizedText at or above the label, nothing
// is registered and it keeps the text it was given.
void Register(pv::UILabel& label, std::int32_t code)
{
    if (code == 0)
        return;
    if (LocalizedText* texts = label.GetObject().GetComponentInParent<LocalizedText>())
        texts->Add(label, code);
}
} // namespace

pv::SceneObject& ScreenKit::AddCanvas(pv::Scene& scene, std::string name, int sortOrder)
{
    pv::SceneObject& root = scene.CreateObject(std::move(name));
    MakeCanvas(root, sortOrder);
    return root;
}

// The LocalizedText added here is the one Register finds for labels placed anywhere under this
// root, unless a nearer object has its own.
void ScreenKit::MakeCanvas(pv::SceneObject& root, int sortOrder)
{
    root.AddComponent<pv::UICanvas>().SetSortOrder(sortOrder);
    root.AddComponent<pv::UISafeAreaFit>();
    root.AddComponent<LocalizedText>();
}

pv::SceneObject& ScreenKit::AddNode(pv::SceneObject& parent, std::string name, pv::Vector2 position)
{
    pv::SceneObject& node = parent.CreateChild(std::move(name));
    node.GetTransform().SetLocalPosition({position.x, position.y, 0.0f});
    return node;
}

pv::UIImage& ScreenKit::AddImage(pv::SceneObject& parent, std::string name, const ImageDef& def)
{
    pv::UIImage& image = AddNode(parent, std::move(name), def.position).AddComponent<pv::UIImage>();
    image.SetSprite(def.sprite);
    image.SetSize(def.size);
    image.SetColor(def.color);
    image.SetRaycastTarget(def.takesTouches);
    return image;
}

pv::UILabel& ScreenKit::AddLabel(pv::SceneObject& parent, std::string name, const LabelDef& def)
{
    pv::UILabel& label = AddNode(parent, std::move(name), def.position).AddComponent<pv::UILabel>();
    label.SetText(def.text);
    label.SetSize(def.size);
    label.SetFontSize(def.fontSize);
    label.SetColor(def.color);
    label.SetAlignment(def.align, def.vertical);
    label.SetWrap(def.wrap);
    // Texts of the language table shrink to fit their box (they are longer in some languages); others,
    // such as scores that change every frame, keep their size.
    const float tableTextMin = def.textCode != 0 ? def.fontSize * kCaptionShrink : 0.0f;
    // An explicit minimum wins. Otherwise a label of size 20 may shrink to 12 with a text code,
    // and gets a minimum of 0 without one.
    label.SetMinFontSize(def.minFontSize > 0.0f ? def.minFontSize : tableTextMin);
    label.SetMaxLines(def.maxLines);
    // Player names override the wrap, minimum size and line count set above, so this block has to
    // come after them: one line that shrinks first and then ends in an ellipsis.
    if (def.playerName)
    {
        label.SetWrap(false);
        label.SetMinFontSize(def.fontSize * ScreenStyle::kNameShrink);
        label.SetMaxLines(1);
        label.SetEllipsis(true);
    }
    // The Latin face hands text of another script to that script's face, so names from anywhere draw;
    // labels with a text code take the language's face when their text is filled in.
    label.SetFont(pv::FontFace::Latin);
    // Last, because the label must already hang under its parent for the search upwards, and so
    // that the Latin face set above cannot replace one chosen on registration.
    Register(label, def.textCode);
    return label;
}

pv::Color ScreenKit::FaceColor(ButtonKind kind)
{
    switch (kind)
    {
    case ButtonKind::Primary:
        return ScreenStyle::kAccent;
    case ButtonKind::Secondary:
        return ScreenStyle::kSecondary;
    case ButtonKind::Offer:
        return ScreenStyle::kGold;
    case ButtonKind::Danger:
        return ScreenStyle::kDanger;
    case ButtonKind::Warm:
        return ScreenStyle::kAccentWarm;
    case ButtonKind::Ghost:
        return pv::Color::Clear();
    }
    // Reached only by a value outside the enumerators, which then looks like a Primary button.
    return ScreenStyle::kAccent;
}

pv::Color ScreenKit::CaptionColor(ButtonKind kind)
{
    // The accent and gold faces take dark captions; the other kinds, Ghost with its clear face
    // included, take the light text colour.
    return kind == ButtonKind::Primary || kind == ButtonKind::Offer ? ScreenStyle::kTextDark
                                                                    : ScreenStyle::kText;
}

pv::UIButton& ScreenKit::AddButton(pv::SceneObject& parent, std::string name, const ButtonDef& def)
{
    pv::SceneObject& object = AddNode(parent, std::move(name), def.position);
    pv::UIImage& face = object.AddComponent<pv::UIImage>();
    face.SetSprite("button");
    face.SetSize(def.size);
    face.SetColor(FaceColor(def.kind));
    // A ghost button shows only its caption, yet the image component stays, since the button below
    // needs it as its target element.
    if (def.kind == ButtonKind::Ghost)
    {
        face.SetSprite("");
        face.SetHideWithoutSprite(true);
    }
    // The caption box leaves a margin of 8 at each side and 3 above and below: a 200 x 50 button
    // gets a 184 x 44 box. The minimum size is given outright so that captions without a text code
    // shrink too.
    AddLabel(object, kCaptionName,
             {.text = def.caption,
              .textCode = def.captionCode,
              .size = {def.size.x - 16.0f, def.size.y - 6.0f},
              .fontSize = def.fontSize,
              .color = CaptionColor(def.kind),
              .minFontSize = def.fontSize * kCaptionShrink,
              .maxLines = 1});
    pv::UIButton& button = object.AddComponent<pv::UIButton>();
    button.SetTargetElement(&face);
    object.AddComponent<ButtonPressLook>();
    return button;
}

pv::UIButton& ScreenKit::AddIconButton(pv::SceneObject& parent, std::string name, std::string sprite,
                                       pv::Vector2 position, pv::Vector2 size)
{
    pv::SceneObject& object = AddNode(parent, std::move(name), position);
    pv::UIImage& face = object.AddComponent<pv::UIImage>();
    face.SetSprite(sprite);
    face.SetSize(size);
    pv::UIButton& button = object.AddComponent<pv::UIButton>();
    button.SetTargetElement(&face);
    object.AddComponent<ButtonPressLook>();
    return button;
}

pv::UITextInput& ScreenKit::AddTextInput(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                         pv::Vector2 size, std::int32_t placeholderCode,
                                         std::string placeholder)
{
    pv::SceneObject& object = AddNode(parent, std::move(name), position);
    pv::UIImage& well = object.AddComponent<pv::UIImage>();
    well.SetSprite("box");
    well.SetSize(size);
    well.SetColor(ScreenStyle::kPanelInset);
    pv::UITextInput& input = object.AddComponent<pv::UITextInput>();
    input.SetSize(size);
    // The current style is copied, changed and set back, so the fields not named here keep their
    // values.
    pv::UITextStyle style = input.GetStyle();
    style.fontSize = ScreenStyle::kBodySize + 2.0f;
    style.color = ScreenStyle::kText;
    style.face = pv::FontFace::Latin; // a typed name may be in any script
    style.minFontSize = style.fontSize * ScreenStyle::kNameShrink;
    input.SetStyle(style);
    input.SetPlaceholderColor(ScreenStyle::kTextDim.WithAlpha(0.8f));
    // The table is read once, here, as the placeholder is not registered with LocalizedText. Code
    // 0 or an empty table text falls back to the placeholder passed in.
    const std::string text = placeholderCode != 0 ? ScreenText::Get(placeholderCode) : std::string();
    input.SetPlaceholder(text.empty() ? placeholder : text);
    return input;
}

pv::SceneObject& ScreenKit::AddPanel(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                     pv::Vector2 size, pv::Color rim, pv::Color face)
{
    // Drawn in child order: the halo, the edge, the face, then whatever the screen puts on the panel.
    pv::SceneObject& panel = AddNode(parent, std::move(name), position);
    // The halo sits on the panel object itself, so it draws before the children. It reaches 30
    // units past the panel on each side and takes touches over that whole area.
    pv::UIImage& halo = panel.AddComponent<pv::UIImage>();
    halo.SetSprite("glow");
    halo.SetSize({size.x + 60.0f, size.y + 60.0f});
    halo.SetColor(rim.WithAlpha(0.18f));
    halo.SetRaycastTarget(true);
    const float w = ScreenStyle::kRimWidth;
    // Twice the rim width is added to each dimension, so an edge of one rim width shows around the
    // face.
    AddImage(panel, "Rim", {.sprite = "box", .size = {size.x + 2 * w, size.y + 2 * w}, .color = rim});
    AddImage(panel, "Face", {.sprite = "box", .size = size, .color = face});
    return panel;
}

// The shade takes touches, which keeps them from reaching what lies behind the popup.
pv::UIImage& ScreenKit::AddShade(pv::SceneObject& parent, std::string name, float alpha)
{
    // Twice the design each way: also where a canvas kept to a phone's safe area leaves the edges free.
    return AddImage(parent, std::move(name),
                    {.sprite = "",
                     .size = {2.0f * pv::DesignCanvas::kWidth, 2.0f * pv::DesignCanvas::kHeight},
                     .color = ScreenStyle::kShade.WithAlpha(alpha),
                     .takesTouches = true});
}

PopupParts ScreenKit::AddPopup(pv::SceneObject& parent, std::string name, const PopupDef& def)
{
    pv::SceneObject& root = AddNode(parent, std::move(name));
    return MakePopup(root, def);
}

// Turns an existing object into a popup, where AddPopup first makes a new child for it. The shade
// is added before the panel so that it draws behind it.
PopupParts ScreenKit::MakePopup(pv::SceneObject& root, const PopupDef& def)
{
    // Under a canvas made by MakeCanvas the existing LocalizedText is shared; a root without one
    // gets its own. This must precede the title, or its text code would find nowhere to register.
    if (root.GetComponentInParent<LocalizedText>() == nullptr)
        root.AddComponent<LocalizedText>();
    PopupParts parts;
    parts.root = &root;
    parts.shade = &AddShade(root, "Shade", def.shadeAlpha);
    parts.panel = &AddPanel(root, "Panel", def.position, def.size, def.rim);
    // Without a text and a code no label is made, and parts.title is not assigned. On a panel 300
    // high the title's centre lies at y 116, which is 34 below the top edge.
    if (!def.title.empty() || def.titleCode != 0)
    {
        parts.title = &AddLabel(*parts.panel, "Title",
                                {.text = def.title,
                                 .textCode = def.titleCode,
                                 .position = {0.0f, def.size.y / 2 - 34.0f},
                                 .size = {def.size.x - 40.0f, 44.0f},
                                 .fontSize = ScreenStyle::kTitleSize,
                                 .color = def.rim.WithAlpha(1.0f),
                                 // Screens give titles texts of their own too (a mode's name, a stage's end).
                                 .minFontSize = ScreenStyle::kTitleSize * kCaptionShrink,
                                 .maxLines = 1});
    }
    // The opening look is handed its panel and shade here, so both have to be built first.
    PopupOpenLook& look = root.AddComponent<PopupOpenLook>();
    look.panel = parts.panel->GetRef();
    look.shade = pv::Ref<pv::UIImage>(parts.shade);
    return parts;
}

// Gives null for a button without a caption child, such as one from AddIconButton.
pv::UILabel* ScreenKit::CaptionOf(const pv::UIButton& button)
{
    pv::SceneObject* caption = button.GetObject().FindChild(kCaptionName);
    return caption != nullptr ? caption->GetComponent<pv::UILabel>() : nullptr;
}

void ScreenKit::SetFlag(pv::UIImage& image, std::string_view country)
{
    const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
    // The code becomes part of a sprite name, so just two ASCII letters are accepted, in either
    // case and passed on unchanged: "KR" gives "nation/flag_KR", while "KOR" or "K1" clears the
    // sprite.
    const bool valid = country.size() == 2 && letter(country[0]) && letter(country[1]);
    image.SetSprite(valid ? "nation/flag_" + std::string(country) : std::string());
}

pv::UIImage& ScreenKit::AddFlag(pv::SceneObject& parent, std::string name, pv::Vector2 position,
                                pv::Vector2 size)
{
    pv::UIImage& flag = AddImage(parent, std::move(name), {.sprite = "", .position = position, .size = size});
    // Keeps the flag invisible until SetFlag gives it a sprite, and again whenever SetFlag clears
    // it for an invalid country.
    flag.SetHideWithoutSprite(true);
    return flag;
}

// Searches depth first with its own stack, the root included, and returns the first match in child
// order, or null. An object being destroyed is passed over as a match, though its children are
// still searched.
pv::SceneObject* ScreenKit::FindIn(pv::SceneObject& root, std::string_view name)
{
    std::vector<pv::SceneObject*> pending{&root};
    while (!pending.empty())
    {
        pv::SceneObject* object = pending.back();
        pending.pop_back();
        if (object->GetName() == name && !object->IsDestroying())
            return object;
        // Pushed from last to first, so the first child is popped next and its whole subtree is
        // searched before its siblings.
        for (std::size_t i = object->GetChildCount(); i > 0; --i)
            pending.push_back(&object->GetChild(i - 1));
    }
    return nullptr;
}
