#pragma once
// A plug-in for tests: records every call with its arguments and answers from a table set by the test.
// A method without an answer returns the empty value of the asked kind ("" or false).

#include "client/platform/IPlatformPlugin.h"
#include "client/platform/PluginMessenger.h"

#include <map>
#include <string>
#include <vector>

/// One recorded call.
struct PluginCall
{
    std::string method;
    std::vector<PluginValue> args;
    PluginResultKind result = PluginResultKind::None;
};

class ScriptedPlugin : public IPlatformPlugin
{
public:
    /// Callbacks posted by PostCallback go through this messenger (the main one by default).
    explicit ScriptedPlugin(PluginMessenger& messenger = PluginMessenger::Main());

    PluginValue Call(std::string_view method, std::span<const PluginValue> args,
                     PluginResultKind result) override;

    /// Every later call of method returns value.
    void Answer(const std::string& method, PluginValue value);
    /// Every later call of method throws PluginError with that message.
    void Fail(const std::string& method, const std::string& message);

    /// Sends a callback to the "AndroidManager" object, as the plug-in would later.
    void PostCallback(const std::string& callback, const std::string& text);

    /// Every call so far, oldest first.
    const std::vector<PluginCall>& Calls() const { return m_calls; }
    /// The calls of one method, oldest first.
    std::vector<PluginCall> CallsOf(std::string_view method) const;
    /// Method names of every call so far, in order.
    std::vector<std::string> MethodNames() const;
    /// Forgets the recorded calls (answers stay).
    void ClearCalls() { m_calls.clear(); }

private:
    PluginMessenger& m_messenger;
    std::vector<PluginCall> m_calls;
    std::map<std::string, PluginValue, std::less<>> m_answers;
    std::map<std::string, std::string, std::less<>> m_failures;
};
