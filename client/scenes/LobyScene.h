#pragma once
// The lobby scene "LobyScene": the title, the menu, the two weekly top-five boards on a slider, the player's
// name, the settings, credit, mode-selection, exit, update and review popups, the black cover of the first
// opening, and the lobby's controller with its templates (ranking popup, ranking row, nickname popup).

#include "engine/core/Template.h"

namespace pv
{
class Scene;
}

namespace LobyScene
{
/// The scene's registered name.
inline constexpr const char* kName = "LobyScene";
/// Builds the scene's objects.
void Build(pv::Scene& scene);

/// The ranking popup, created under "Canvas" as "Ranking Popup(Clone)".
pv::Template RankingPopupTemplate();
/// One row of the ranking popup's list.
pv::Template RankRowTemplate();
/// The nickname popup, created under "Canvas" as "NameEditPopup(Clone)".
pv::Template NicknamePopupTemplate();
/// The music manager the first sound player of a run creates: tagged "MusicManager", a looping music source
/// and the music controller.
pv::Template MusicManagerTemplate();
} // namespace LobyScene
