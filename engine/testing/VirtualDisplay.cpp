/*
 * Runs an Xvfb child process and points this process's DISPLAY at it for the object's lifetime.
 * The constructor gives the child the write end of a pipe, waits for the display number on the
 * other end, and changes DISPLAY only once a number has arrived. The destructor undoes the steps
 * that took place, judging by m_pid, m_name and m_hadDisplay.
 */
#include "engine/testing/VirtualDisplay.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace pv::testing
{

namespace
{
constexpr int kStartMilliseconds = 10000;

/// Reads the display number Xvfb writes to its -displayfd pipe once it accepts connections.
std::string ReadDisplayNumber(int fd)
{
    std::string number;
    pollfd wait{fd, POLLIN, 0};
    // The timeout covers each wait for a byte, not the whole number. A newline, a closed pipe or a
    // timeout ends the loop: "99\n" gives "99", silence gives an empty string.
    while (poll(&wait, 1, kStartMilliseconds) > 0)
    {
        char c = 0;
        if (read(fd, &c, 1) != 1 || c == '\n')
        {
            break;
        }
        number += c;
    }
    return number;
}
} // namespace

VirtualDisplay::VirtualDisplay(int width, int height)
{
    int pipeFds[2] = {-1, -1};
    if (pipe(pipeFds) != 0)
    {
        m_why = "no pipe";
        return;
    }
    const std::string fd = std::to_string(pipeFds[1]);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp"};
    std::vector<char*> argv;
    for (std::string& arg : args)
    {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", 0, 0);
    const int spawned = posix_spawnp(&m_pid, "Xvfb", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // With the parent's copy of the write end closed, a child that exits early gives end of file
    // at once instead of a full timeout.
    close(pipeFds[1]);
    if (spawned != 0)
    {
        m_pid = -1;
        m_why = "Xvfb is not installed";
        close(pipeFds[0]);
        return;
    }
    const std::string number = ReadDisplayNumber(pipeFds[0]);
    close(pipeFds[0]);
    if (number.empty())
    {
        // m_pid stays set here, so the destructor still stops the child; DISPLAY has not been
        // touched.
        m_why = "Xvfb did not come up";
        return;
    }
    m_name = ":" + number;
    if (const char* previous = std::getenv("DISPLAY"))
    {
        m_hadDisplay = true;
        m_previousDisplay = previous;
    }
    setenv("DISPLAY", m_name.c_str(), 1);
}

VirtualDisplay::~VirtualDisplay()
{
    if (m_pid > 0)
    {
        kill(m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
    }
    if (m_hadDisplay)
    {
        setenv("DISPLAY", m_previousDisplay.c_str(), 1);
    }
    else if (!m_name.empty())
    {
        unsetenv("DISPLAY");
    }
}

} // namespace pv::testing
