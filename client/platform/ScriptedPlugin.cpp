/*
 * Answers plug-in calls from two tables keyed by method name, looking at failures first and
 * answers second. Each call is recorded before either lookup, so a call that throws still shows up
 * in the record. Callbacks go the other way: they wait in the messenger until its pending messages
 * are delivered.
 */
#include "client/platform/ScriptedPlugin.h"

#include "client/platform/PluginError.h"

#include <string>

namespace
{
// Keeps the held type in step with the asked kind, so a caller can take out the string or bool it
// expects.
PluginValue EmptyOf(PluginResultKind kind)
{
    switch (kind)
    {
    case PluginResultKind::Text:
        return std::string();
    case PluginResultKind::Bool:
        return false;
    case PluginResultKind::None:
        break;
    }
    return std::monostate{};
}

// Compares types without converting: a 32-bit answer of 1 does not fit Bool.
bool Fits(const PluginValue& value, PluginResultKind kind)
{
    switch (kind)
    {
    case PluginResultKind::Text:
        return std::holds_alternative<std::string>(value);
    case PluginResultKind::Bool:
        return std::holds_alternative<bool>(value);
    case PluginResultKind::None:
        return true;
    }
    return false;
}
} // namespace

ScriptedPlugin::ScriptedPlugin(PluginMessenger& messenger) : m_messenger(messenger) {}

PluginValue ScriptedPlugin::Call(std::string_view method, std::span<const PluginValue> args,
                                 PluginResultKind result)
{
    m_calls.push_back({std::string(method), {args.begin(), args.end()}, result});
    // A failure wins over an answer set for the same method, and calls use up neither.
    if (const auto failure = m_failures.find(method); failure != m_failures.end())
        throw PluginError(failure->second);
    const auto answer = m_answers.find(method);
    // With None the scripted answer is ignored before its type is checked, so an answer of another
    // type raises no error here.
    if (answer == m_answers.end() || result == PluginResultKind::None)
        return EmptyOf(result);
    if (!Fits(answer->second, result))
        throw PluginError("scripted answer of " + std::string(method) + " has the wrong type");
    return answer->second;
}

void ScriptedPlugin::Answer(const std::string& method, PluginValue value)
{
    m_answers[method] = std::move(value);
}

void ScriptedPlugin::Fail(const std::string& method, const std::string& message)
{
    m_failures[method] = message;
}

void ScriptedPlugin::PostCallback(const std::string& callback, const std::string& text)
{
    m_messenger.Post("AndroidManager", callback, text);
}

std::vector<PluginCall> ScriptedPlugin::CallsOf(std::string_view method) const
{
    // Copies the calls, so the result outlives ClearCalls and later recording.
    std::vector<PluginCall> result;
    for (const PluginCall& call : m_calls)
        if (call.method == method)
            result.push_back(call);
    return result;
}

std::vector<std::string> ScriptedPlugin::MethodNames() const
{
    std::vector<std::string> names;
    names.reserve(m_calls.size());
    for (const PluginCall& call : m_calls)
        names.push_back(call.method);
    return names;
}
