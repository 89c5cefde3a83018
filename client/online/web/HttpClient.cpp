// HttpClient in a web page, over emscripten's fetch (an XMLHttpRequest per exchange). The browser moves
// the exchanges and calls back between frames on the main thread; Poll has nothing left to do. Replies
// arrive inflated (the browser undoes Content-Encoding), and only the headers the server exposes to the
// page's origin (Access-Control-Expose-Headers) can be read.
//
// emscripten_fetch_close() on an exchange still in flight frees its record while the request goes on and
// later writes into that record, so an exchange is only ever closed from its own completion callback: one
// released or left behind by a destroyed client is detached (no user data) and closes itself when it ends.

#include "client/online/HttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>

namespace
{
/// Request headers a page may not set; the browser writes its own (Accept-Encoding: gzip among them).
bool IsBrowserOwnedHeader(std::string_view name)
{
    static constexpr std::array<std::string_view, 16> kOwned = {"accept-charset", "accept-encoding",
                                                                "connection",     "content-length",
                                                                "cookie",         "date",
                                                                "expect",         "host",
                                                                "keep-alive",     "origin",
                                                                "referer",        "te",
                                                                "trailer",        "transfer-encoding",
                                                                "upgrade",        "via"};
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return std::find(kOwned.begin(), kOwned.end(), lower) != kOwned.end();
}

// emscripten's header unpacking leaves the '\r' of each line on the value.
std::string_view Trim(std::string_view s)
{
    constexpr std::string_view kSpace = " \t\r\n";
    while (!s.empty() && kSpace.find(s.front()) != std::string_view::npos)
    {
        s.remove_prefix(1);
    }
    while (!s.empty() && kSpace.find(s.back()) != std::string_view::npos)
    {
        s.remove_suffix(1);
    }
    return s;
}
} // namespace

struct HttpClient::Request
{
    emscripten_fetch_t* fetch = nullptr; // set while the exchange is in flight
    std::string body;
    std::vector<std::string> headerText; // name, value, name, value...
    std::vector<const char*> headerList; // the same, null-terminated, for the fetch attributes
    HttpResponse response;
    bool done = false;

    void AddHeader(std::string_view line)
    {
        const auto colon = line.find(':');
        if (colon == std::string_view::npos)
        {
            return;
        }
        const std::string_view name = Trim(line.substr(0, colon));
        if (name.empty() || IsBrowserOwnedHeader(name))
        {
            return;
        }
        headerText.emplace_back(name);
        headerText.emplace_back(Trim(line.substr(colon + 1)));
    }

    void ReadReply(emscripten_fetch_t& finished)
    {
        response.status = finished.status;
        response.body.assign(finished.data, static_cast<std::size_t>(finished.numBytes));
        response.inflated = true;
        const std::size_t length = emscripten_fetch_get_response_headers_length(&finished);
        if (length > 0)
        {
            std::string text(length + 1, '\0');
            emscripten_fetch_get_response_headers(&finished, text.data(), text.size());
            char** pairs = emscripten_fetch_unpack_response_headers(text.c_str());
            for (char** p = pairs; p != nullptr && p[0] != nullptr && p[1] != nullptr; p += 2)
            {
                response.headers.emplace_back(std::string(Trim(p[0])), std::string(Trim(p[1])));
            }
            emscripten_fetch_free_unpacked_response_headers(pairs);
        }
        if (response.status == 0)
        {
            // No reply the page may see: refused, unreachable, or blocked by the server's CORS answer.
            response.errorText = "no reply (network error or refused by the browser)";
        }
        else if (response.status >= 400)
        {
            response.errorText = "HTTP/1.1 " + std::to_string(response.status);
        }
        done = true;
    }

    /// Completion callback of every exchange, successful or not.
    static void OnFinished(emscripten_fetch_t* finished)
    {
        if (auto* self = static_cast<Request*>(finished->userData))
        {
            self->ReadReply(*finished);
            self->fetch = nullptr;
        }
        emscripten_fetch_close(finished); // done: closing frees the record and nothing writes to it again
    }
};

HttpClient::HttpClient() = default;

HttpClient::~HttpClient()
{
    for (auto& [id, request] : m_requests)
    {
        if (request->fetch != nullptr)
        {
            request->fetch->userData = nullptr;
        }
    }
}

HttpClient::RequestId HttpClient::Post(const std::string& url, std::string body,
                                       const std::vector<std::string>& headers,
                                       const std::string& contentType)
{
    auto request = std::make_unique<Request>();
    request->body = std::move(body);
    for (const auto& header : headers)
    {
        request->AddHeader(header);
    }
    if (!contentType.empty())
    {
        request->AddHeader("Content-Type: " + contentType);
    }
    for (const auto& text : request->headerText)
    {
        request->headerList.push_back(text.c_str());
    }
    request->headerList.push_back(nullptr);

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::strcpy(attr.requestMethod, "POST");
    // REPLACE: straight to the network. Without it emscripten first looks for a reply kept in IndexedDB
    // under the same URL, which for these posts would be the reply to another form.
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY | EMSCRIPTEN_FETCH_REPLACE;
    attr.requestHeaders = request->headerList.data();
    attr.requestData = request->body.data();
    attr.requestDataSize = request->body.size();
    attr.userData = request.get();
    attr.onsuccess = &Request::OnFinished;
    attr.onerror = &Request::OnFinished;
    request->fetch = emscripten_fetch(&attr, url.c_str());
    if (request->fetch == nullptr)
    {
        request->done = true;
        request->response.errorText = "the browser refused to start the request";
    }

    const RequestId id = m_nextId++;
    m_requests.emplace(id, std::move(request));
    return id;
}

void HttpClient::Poll() {}

bool HttpClient::IsDone(RequestId id) const
{
    const auto it = m_requests.find(id);
    return it == m_requests.end() || it->second->done;
}

const HttpResponse* HttpClient::Result(RequestId id) const
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return nullptr;
    }
    return &it->second->response;
}

void HttpClient::Release(RequestId id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end())
    {
        return;
    }
    if (it->second->fetch != nullptr)
    {
        it->second->fetch->userData = nullptr; // detached: it closes itself when it ends
    }
    m_requests.erase(it);
}
