#pragma once
// Opens a file of the data folder with the desktop's opener (xdg-open by default). The program is started
// directly with an argument vector (posix_spawnp, no shell), and only absolute paths of existing files are
// handed to it, so a path can never become a command or an option. In a web page the browser shows the
// file in a new tab.

#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

class DesktopFileOpener
{
public:
    /// command: program and leading arguments, the path is appended; launch false: record only.
    explicit DesktopFileOpener(std::vector<std::string> command = {"xdg-open"}, bool launch = true);
    ~DesktopFileOpener();
    DesktopFileOpener(const DesktopFileOpener&) = delete;
    DesktopFileOpener& operator=(const DesktopFileOpener&) = delete;

    /// Opens the file. False when it is not an absolute path of an existing file or the program could not
    /// be started.
    bool Open(const std::filesystem::path& file);
    /// Files accepted so far, in order.
    const std::vector<std::filesystem::path>& Opened() const { return m_opened; }

private:
    void Reap(bool wait);

    std::vector<std::string> m_command;
    bool m_launch;
    std::vector<std::filesystem::path> m_opened;
    std::vector<pid_t> m_children;
};
