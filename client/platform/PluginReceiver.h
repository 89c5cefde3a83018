#pragma once

#include <string>

/// A component that takes the plug-in's named callbacks when its object has the receiving name.
class PluginReceiver
{
public:
    virtual ~PluginReceiver() = default;
    /// Runs the callback of that name with its one text. Main thread.
    virtual void ReceivePluginMessage(const std::string& callback, const std::string& text) = 0;
};
