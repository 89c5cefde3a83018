#pragma once
// The platform plug-in as the game sees it: methods called by name with typed arguments and a typed result.
// A phone build implements this over its native plug-in; the desktop and the tests have their own.
// Answers that come later are sent through PluginMessenger as named callbacks with one text.

#include "client/platform/PluginValue.h"

#include <span>
#include <string_view>

class IPlatformPlugin
{
public:
    virtual ~IPlatformPlugin() = default;

    /// Calls the method of that name with the arguments in order. Returns std::monostate for
    /// PluginResultKind::None, a std::string for Text, a bool for Bool. May throw PluginError.
    /// Called on the main thread only.
    virtual PluginValue Call(std::string_view method, std::span<const PluginValue> args,
                             PluginResultKind result) = 0;
};
