#pragma once

#include <memory>

/// Plain singleton: the one T of the process, created with T's parameterless constructor on first use and
/// kept until the process ends. Main thread only; first use is not guarded against concurrency.
template <typename T>
class CSingleton
{
public:
    /// The one T; created on the first call.
    static T& Instance()
    {
        if (!instance)
            instance = std::make_unique<T>();
        return *instance;
    }

    /// Whether the instance has been created.
    static bool HasInstance() { return instance != nullptr; }

private:
    static inline std::unique_ptr<T> instance;
};
