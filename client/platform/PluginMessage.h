#pragma once

#include <string>

/// A named callback from the plug-in: the receiving scene object's name, the callback name and its one text.
struct PluginMessage
{
    std::string objectName; ///< name of the scene object that receives it ("AndroidManager")
    std::string callback;   ///< callback operation, e.g. "ResultSetGoogleApiClientLogin"
    std::string text;       ///< the one text argument
};
