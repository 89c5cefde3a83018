#pragma once

#include <string>
#include <sys/types.h>

namespace pv::testing
{

/// A private X server (Xvfb) on a display number it picks itself, for tests of the windowed path; DISPLAY
/// points at it while the object lives, and the server is stopped on destruction. IsRunning() is false
/// (with Why() saying why) where Xvfb is not installed or does not come up.
class VirtualDisplay
{
public:
    /// Starts Xvfb with one screen of the given size and depth 24.
    explicit VirtualDisplay(int width = 1024, int height = 1024);
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    bool IsRunning() const { return m_pid > 0 && !m_name.empty(); }
    /// The display's name (":N").
    const std::string& Name() const { return m_name; }
    const std::string& Why() const { return m_why; }

private:
    pid_t m_pid = -1;
    std::string m_name;
    std::string m_why;
    std::string m_previousDisplay;
    bool m_hadDisplay = false;
};

} // namespace pv::testing
