#pragma once

#include <map>
#include <memory>
#include <string>

/// Scene parameters: one class-wide set of text pairs handed from the scene that loads to the code of the
/// scene that is loaded. The set lives until the next Load replaces it, so it survives scene changes.
class CScene
{
public:
    using Parameters = std::map<std::string, std::string>;

    /// Makes the given dictionary the parameter set (shared, not copied: later changes the caller makes are
    /// seen), then loads the scene of that name at the end of the frame, replacing the current scenes.
    static void Load(const std::string& sceneName, std::shared_ptr<Parameters> parameters);
    /// Makes a new set holding one pair, then loads the scene.
    static void Load(const std::string& sceneName, const std::string& paramKey,
                     const std::string& paramValue);
    /// The parameter set, or nullptr when there is none.
    static std::shared_ptr<Parameters> getSceneParameters() { return parameters; }
    /// "" when there is no set or the key is missing from it; otherwise the value under the key.
    static std::string GetParam(const std::string& paramKey);
    /// Creates an empty set when there is none, then stores the pair (replacing the value of a key already
    /// present).
    static void SetParam(const std::string& paramKey, const std::string& paramValue);
    /// Drops the parameter set (back to none, as at start-up).
    static void Clear() { parameters.reset(); }

private:
    static inline std::shared_ptr<Parameters> parameters;
};
