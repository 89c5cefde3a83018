/*
 * Checks web links and hands them to an external opener or, in a web build, to the browser. Open
 * first collects finished children, then validates the URL, launches if the settings ask for it,
 * and records the URL in m_opened only when nothing has failed. Process ids wait in m_children
 * until Reap collects them, so exited openers do not pile up as zombies.
 */
#include "engine/input/LinkOpener.h"

#include "engine/core/Log.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

extern char** environ;

namespace pv
{

namespace
{

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size())
    {
        return false;
    }
    // Only the text is lowered, so the prefix must be given in lower case.
    for (std::size_t i = 0; i < prefix.size(); ++i)
    {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i])
        {
            return false;
        }
    }
    return true;
}

} // namespace

LinkOpener::LinkOpener(LinkOpenerSettings settings) : m_settings(std::move(settings)) {}

LinkOpener::~LinkOpener()
{
    Reap(false);
}

bool LinkOpener::IsOpenableUrl(std::string_view url)
{
    if (url.size() > 2048)
    {
        return false;
    }
    std::size_t rest = 0;
    if (StartsWithNoCase(url, "https://"))
    {
        rest = 8;
    }
    else if (StartsWithNoCase(url, "http://"))
    {
        rest = 7;
    }
    else
    {
        return false;
    }
    if (rest >= url.size() || url[rest] == '/' || url[rest] == '?' || url[rest] == '#')
    {
        return false; // no host
    }
    return std::none_of(url.begin(), url.end(),
                        [](char c)
                        {
                            const auto u = static_cast<unsigned char>(c);
                            return u <= 0x20 || u == 0x7F;
                        });
}

bool LinkOpener::Open(std::string_view url)
{
    Reap(false);
    if (!IsOpenableUrl(url))
    {
        std::string shown(url.substr(0, 200));
        // Control bytes become '?' so that a line break in the link cannot split the log message.
        std::replace_if(
            shown.begin(), shown.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; }, '?');
        Log::Warning("link: refused to open \"" + shown + "\": not an http(s) link");
        return false;
    }
#ifdef __EMSCRIPTEN__
    // In a web page the browser opens the link, in a new tab that gets no handle on this page.
    if (m_settings.launch)
    {
        const std::string link(url);
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, link.c_str());
    }
#else
    if (m_settings.launch)
    {
        if (m_settings.command.empty())
        {
            return false;
        }
        std::vector<std::string> args = m_settings.command;
        args.emplace_back(url);
        std::vector<char*> argv;
        for (std::string& a : args)
        {
            // Pointers are taken only after args is complete, because adding to it could move the
            // strings they point at.
            argv.push_back(a.data());
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
        // posix_spawnp returns the error number itself, so rc, not errno, goes to strerror.
        if (rc != 0)
        {
            Log::Warning(std::string("link: could not start ") + argv[0] + ": " + std::strerror(rc));
            return false;
        }
        m_children.push_back(pid);
    }
#endif
    m_opened.emplace_back(url);
    return true;
}

std::size_t LinkOpener::Reap(bool wait)
{
    std::erase_if(m_children,
                  [wait](pid_t pid)
                  {
                      int status = 0;
                      pid_t got = 0;
                      do
                      {
                          // WNOHANG makes waitpid return 0 for a child that is still running,
                          // which keeps its entry. A wait interrupted by a signal is retried,
                          // otherwise its -1 would drop a live child from the list.
                          got = waitpid(pid, &status, wait ? 0 : WNOHANG);
                      } while (got < 0 && errno == EINTR);
                      return got != 0; // exited, or not ours any more
                  });
    return m_children.size();
}

} // namespace pv
