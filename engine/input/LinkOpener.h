#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

namespace pv
{

/// How links are opened.
struct LinkOpenerSettings
{
    /// Program and leading arguments; the URL is appended as one more argument. Found on PATH.
    std::vector<std::string> command = {"xdg-open"};
    /// Start the program; when false, links are checked and recorded only (headless runs).
    bool launch = true;
};

/// Opens web links with the desktop's opener (in a web page: the browser, through window.open). The program
/// is started directly (posix_spawnp with an argument vector, no shell), and only http and https URLs without
/// spaces or control characters are accepted, so a link can never become a command.
class LinkOpener
{
public:
    explicit LinkOpener(LinkOpenerSettings settings = {});
    ~LinkOpener();
    LinkOpener(const LinkOpener&) = delete;
    LinkOpener& operator=(const LinkOpener&) = delete;

    /// True for an http:// or https:// URL with a host, at most 2048 bytes, with no whitespace or control
    /// characters.
    static bool IsOpenableUrl(std::string_view url);

    /// Opens the URL. False when it is not openable or the program could not be started.
    bool Open(std::string_view url);
    /// URLs accepted so far, in order.
    const std::vector<std::string>& Opened() const { return m_opened; }
    /// Collects exited openers; with wait, blocks until every started one has exited. Returns how many are
    /// still running.
    std::size_t Reap(bool wait = false);

private:
    LinkOpenerSettings m_settings;
    std::vector<std::string> m_opened;
    std::vector<pid_t> m_children;
};

} // namespace pv
