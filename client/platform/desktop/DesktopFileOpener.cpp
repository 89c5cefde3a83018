/*
 * Accepts a file, records it and, when launching is on, starts the configured program with the
 * file's path as last argument. Open does not wait for that program: its process id goes into
 * m_children, and later calls collect the ones that have ended.
 */
#include "client/platform/desktop/DesktopFileOpener.h"

#include "engine/core/Log.h"

#include <spawn.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <algorithm>
#include <system_error>

extern char** environ;

DesktopFileOpener::DesktopFileOpener(std::vector<std::string> command, bool launch)
    : m_command(std::move(command)), m_launch(launch)
{
}

DesktopFileOpener::~DesktopFileOpener()
{
    // Does not wait, so a viewer still open cannot hold up the destruction.
    Reap(false);
}

bool DesktopFileOpener::Open(const std::filesystem::path& file)
{
    std::error_code ec;
    // The error-code overload makes a failed lookup count as no file instead of throwing.
    if (!file.is_absolute() || !std::filesystem::is_regular_file(file, ec))
    {
        pv::Log::Warning("opener: not an existing file: " + file.string());
        return false;
    }
    // Recorded before the launch, so Opened also lists files whose program could not be started.
    m_opened.push_back(file);
#ifdef __EMSCRIPTEN__
    // In a web page the browser shows the file, in a new tab, from a copy of its bytes.
    if (m_launch)
        EM_ASM(
            {
                const path = UTF8ToString($0);
                const type = path.endsWith(".png") ? "image/png" : path.endsWith(".txt") ? "text/plain" : "";
                const link = URL.createObjectURL(new Blob([FS.readFile(path)],
                                                          {
                                                              type:
                                                                  type
                                                          }));
                window.open(link, "_blank", "noopener");
            },
            file.c_str());
    return true;
#else
    if (!m_launch || m_command.empty())
        return true;
    Reap(false);
    std::vector<std::string> words = m_command;
    words.push_back(file.string());
    // argv points into the strings of words, so it is filled only after the last word is added; a
    // later push_back could move them. The list must end with a null pointer.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
    {
        pv::Log::Warning("opener: could not start " + m_command.front());
        return false;
    }
    m_children.push_back(child);
    return true;
#endif
}

void DesktopFileOpener::Reap(bool wait)
{
    // With WNOHANG, waitpid gives 0 for a child still running, which stays in the list. An ended
    // child gives its id and an unknown one -1, and both are dropped.
    std::erase_if(m_children,
                  [wait](pid_t child) { return ::waitpid(child, nullptr, wait ? 0 : WNOHANG) != 0; });
}
