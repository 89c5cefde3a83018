#pragma once

namespace pv
{

class Scene;

/// Name the showcase scene is registered under.
inline constexpr const char* kShowcaseSceneName = "Showcase";

/// Builds the showcase: a walled field of bouncing balls with trails and dancing boxes, particle bursts,
/// and an interface with labels in five scripts, flags, a text field, a scrolling list, buttons and a popup.
/// headless: devices stay closed (haptics, links).
void BuildShowcaseScene(Scene& scene, bool headless);

} // namespace pv
