// emscripten_fetch_close() on an exchange still in flight frees its record while the request goes on and
// later writes into that record, so an exchange is only ever closed from its own completion callback: one
// released or left behind by a destroyed client is detached (no user data) and closes itself when it ends.

#include "client/online/web/FetchHttpClient.h"

#include <emscripten/fetch.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstring>
#include <utility>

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

struct FetchHttpClient::Request
{
    emscripten_fetch_t* fetch = nullptr; // set while the exchange is in flight
    std::string body;
    std::vector<std::string> headerText; // name, value, name, value...
    std::vector<const char*> headerList; // the same, null-terminated, for the fetch attributes
    HttpResponse response;
    std::size_t maxReplyBytes = 0;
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
        const auto size = static_cast<std::size_t>(finished.numBytes);
        response.body.assign(finished.data, std::min(size, maxReplyBytes));
        if (size > maxReplyBytes)
        {
            response.limitError = "reply body of more than " + std::to_string(maxReplyBytes) + " bytes";
        }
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
            // No reply the page may see: refused, unreachable, timed out, or kept from the page by the
            // server's CORS answer (the browser tells the page no more).
            response.errorText = "no reply (network error, time-out or refused by the browser)";
        }
        else if (response.status < 200 || response.status > 299)
        {
            response.errorText = "HTTP status " + std::to_string(response.status);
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

FetchHttpClient::~FetchHttpClient()
{
    for (auto& [id, request] : m_requests)
    {
        if (request->fetch != nullptr)
        {
            request->fetch->userData = nullptr;
        }
    }
}

IHttpClient::RequestId FetchHttpClient::Post(const std::string& url, std::string body,
                                             const std::vector<std::string>& headers,
                                             const std::string& contentType, const TransportLimits& limits)
{
    auto request = std::make_unique<Request>();
    request->body = std::move(body);
    request->maxReplyBytes = limits.maxReplyBytes;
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
    attr.timeoutMSecs = static_cast<unsigned>(limits.totalTimeout * 1000.0);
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

bool FetchHttpClient::IsDone(RequestId id) const
{
    const auto it = m_requests.find(id);
    return it == m_requests.end() || it->second->done;
}

const HttpResponse* FetchHttpClient::Result(RequestId id) const
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return nullptr;
    }
    return &it->second->response;
}

std::string FetchHttpClient::TakeBody(RequestId id)
{
    const auto it = m_requests.find(id);
    if (it == m_requests.end() || !it->second->done)
    {
        return {};
    }
    return std::exchange(it->second->response.body, {});
}

void FetchHttpClient::Release(RequestId id)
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

std::unique_ptr<IHttpClient> IHttpClient::Create()
{
    return std::make_unique<FetchHttpClient>();
}
