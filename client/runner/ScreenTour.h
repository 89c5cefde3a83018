#pragma once
// A walk through the screens a player sees, for the frame-walk benchmark (every stage's frames, timed and
// their allocations counted) and for the test of still frames (every frame the render system leaves undrawn
// must show what drawing it would): the lobby left alone, a game from its first row of bricks with a few
// lasers up to 400 lasers in flight ("StressScene", whose driver holds the field), the pause menu, the
// continue offer and the result popup over that game. A stage is held by a function called before each of
// its frames, which brings the game into the stage's state when it is not there yet and does nothing once
// it is, so a stage can run for as many frames as its caller wants.

#include <functional>
#include <string>
#include <vector>

namespace pv
{
class Engine;
}

class ScreenTour
{
public:
    struct Stage
    {
        std::string name;
        /// Frames the stage takes to reach its state from the one before (a scene load, a fade, rows placed,
        /// the pool grown): a caller that measures the stage starts after them.
        int settleFrames = 0;
        /// Called before each of the stage's frames.
        std::function<void(pv::Engine&)> hold;
    };

    /// The stages, in the order they are walked.
    static std::vector<Stage> Stages();
};
