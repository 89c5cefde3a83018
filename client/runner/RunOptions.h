#pragma once
// Options of a game run: the engine's own (window or --headless, --seed, --capture, --data-dir, ...), the
// placeholder ads' (--ads) and the runner's, registered on the game's command line by AddTo:
//   --scene NAME        the scene to open (the play scene by default)
//   --param KEY=VALUE   a scene parameter (repeatable), e.g. --param mode="Time Attack"
//   --seconds S         stop after S seconds of game time (or when the game ends)
//   --no-draw           headless: skip drawing (visibility is still worked out), for fast simulations
//   --report FILE       headless: write the run's facts as one JSON object
//   --autoplay          the game plays itself (through the same touches a finger makes)
//   --record FILE       write the game's seed and input log as a replay when the run ends
//   --replay FILE       play a recorded game again (its scene, parameters, seed and size come from the file)
//   --ads MODE          the desktop's placeholder ads: fill, fail, slow or skip
//   --continue ANSWER   headless: answer the continue offer with "decline" or "video" (without it a run ends
//                       when the offer shows)

#include "client/platform/desktop/DesktopAdSettings.h"
#include "engine/app/AppOptions.h"

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
}

struct RunOptions
{
    pv::AppOptions app;
    std::string scene;
    std::map<std::string, std::string> params;
    double seconds = 0.0;
    bool noDraw = false;
    bool autoplay = false;
    /// A headless run ends with the game (or an unanswered continue offer); tests that step the screens
    /// past that point switch it off.
    bool stopAtGameEnd = true;
    /// Take the device's language before the first scene, as the lobby's device check does (the game's
    /// executable; tests set the language they look at themselves).
    bool deviceLanguage = false;
    /// The answer to the continue offer: "decline", "video", or empty (the run ends at the offer).
    std::string continueAnswer;
    std::filesystem::path report;
    std::filesystem::path capture;
    std::filesystem::path record;
    std::filesystem::path replay;
    DesktopAdSettings ads;

    /// Frames a headless run may take: enough for `seconds` of game time in slow motion the whole way.
    int FrameCap() const;

    /// Heading of the runner's options in the usage text.
    static constexpr const char* kHeading = "Game options";

    /// Registers the engine's options, the placeholder ads' and the runner's on a command line; each fills
    /// its field of `options` when read.
    static void AddTo(CLI::App& app, RunOptions& options);
    /// Once the command line is read: the checks that need all of it (a headless run needs an end), and
    /// --capture goes to the runner, which writes the state the run ended in. Nothing, or what is wrong.
    std::optional<std::string> Finish();
    /// Parses the arguments (without the program name) of a run; nothing, with `error` set, on a bad
    /// argument.
    static std::optional<RunOptions> Parse(const std::vector<std::string>& args, std::string& error);
};
