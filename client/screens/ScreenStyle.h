#pragma once
// The look of the game's screens in one place: the neon palette over a deep night blue, and the sizes every
// screen shares. Colours are (red, green, blue, alpha) from 0 to 1.

#include "engine/core/Color.h"
#include "engine/core/Vector2.h"

namespace ScreenStyle
{
// ---- palette --------------------------------------------------------------------------------------------
inline constexpr pv::Color kBackground{0.02f, 0.03f, 0.09f, 1.0f};  ///< behind every screen
inline constexpr pv::Color kShade{0.0f, 0.01f, 0.04f, 0.72f};       ///< over the screen behind a popup
inline constexpr pv::Color kPanel{0.06f, 0.08f, 0.2f, 0.97f};       ///< popup and board face
inline constexpr pv::Color kPanelRim{0.22f, 0.78f, 1.0f, 0.9f};     ///< the glowing edge of a panel
inline constexpr pv::Color kPanelInset{0.03f, 0.04f, 0.12f, 0.95f}; ///< wells inside a panel (lists, fields)
inline constexpr pv::Color kRowEven{0.1f, 0.13f, 0.3f, 1.0f};       ///< list rows, alternating
inline constexpr pv::Color kRowOdd{0.07f, 0.09f, 0.23f, 1.0f};
inline constexpr pv::Color kRowMine{0.16f, 0.3f, 0.42f, 1.0f};   ///< the player's own line
inline constexpr pv::Color kAccent{0.2f, 0.82f, 1.0f, 1.0f};     ///< cyan: primary buttons, highlights
inline constexpr pv::Color kAccentWarm{1.0f, 0.3f, 0.62f, 1.0f}; ///< magenta: the second highlight
inline constexpr pv::Color kGold{1.0f, 0.82f, 0.25f, 1.0f};      ///< offers and rewards
inline constexpr pv::Color kSecondary{0.3f, 0.36f, 0.62f, 1.0f}; ///< secondary buttons
inline constexpr pv::Color kDanger{0.95f, 0.32f, 0.36f, 1.0f};   ///< leave, quit
inline constexpr pv::Color kText{0.94f, 0.97f, 1.0f, 1.0f};      ///< body text
inline constexpr pv::Color kTextDim{0.62f, 0.7f, 0.88f, 1.0f};   ///< captions, hints
inline constexpr pv::Color kTextDark{0.03f, 0.05f, 0.14f, 1.0f}; ///< text on bright buttons
inline constexpr pv::Color kWarning{1.0f, 0.45f, 0.45f, 1.0f};   ///< a refused input

// ---- sizes (design units of the 450 x 800 canvas) -------------------------------------------------------
inline constexpr pv::Vector2 kButtonSize{180.0f, 56.0f};  ///< a main button
inline constexpr pv::Vector2 kSmallButton{130.0f, 46.0f}; ///< a button in a popup row
inline constexpr pv::Vector2 kIconButton{56.0f, 56.0f};   ///< a square icon button
inline constexpr float kRimWidth = 3.0f;                  ///< width of a panel's glowing edge
inline constexpr float kTitleSize = 30.0f;                ///< popup titles
inline constexpr float kBodySize = 20.0f;                 ///< body text
inline constexpr float kButtonTextSize = 22.0f;           ///< button captions
inline constexpr float kCaptionSize = 16.0f;              ///< small captions
inline constexpr float kNameShrink = 0.6f;                ///< the smallest a player's name gets, of its size
inline constexpr float kPressedScale = 0.94f;             ///< a button held down
inline constexpr float kPopupOpenSeconds = 0.22f;         ///< a popup growing in, real seconds
} // namespace ScreenStyle
