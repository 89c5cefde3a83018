#pragma once

#include <SDL2/SDL.h>

namespace pv
{

/// True when `renderer` draws its output as it is: no clip rectangle, the whole output as its viewport and no
/// scale, so a pixel drawn straight into the output lands where SDL would draw it.
bool IsPlainOutput(SDL_Renderer* renderer);

} // namespace pv
