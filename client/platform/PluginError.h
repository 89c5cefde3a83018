#pragma once

#include <stdexcept>
#include <string>

/// An error raised by a plug-in method; it reaches the caller of the bridge operation.
class PluginError : public std::runtime_error
{
public:
    explicit PluginError(const std::string& message) : std::runtime_error(message) {}
};
