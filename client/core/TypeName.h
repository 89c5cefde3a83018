#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <typeinfo>

/// The unqualified name of type T ("CWebManager" for a class CWebManager in any namespace).
template <typename T>
std::string TypeNameOf()
{
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status), &std::free);
    std::string name = (status == 0 && demangled) ? demangled.get() : typeid(T).name();
    // Drop template arguments, then the namespaces.
    if (const auto angle = name.find('<'); angle != std::string::npos)
        name.erase(angle);
    if (const auto colon = name.rfind("::"); colon != std::string::npos)
        name.erase(0, colon + 2);
    return name;
}
