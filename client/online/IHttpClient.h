#pragma once
// The HTTP client the transport posts through: non-blocking, polled once per frame on the main thread.
// The desktop build serves it with libcurl (CurlHttpClient); another build may bring its own implementation
// and its own IHttpClient::Create.

#include "client/online/HttpResponse.h"
#include "client/online/TransportLimits.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class IHttpClient
{
public:
    using RequestId = std::uint64_t;

    /// The build's HTTP client.
    static std::unique_ptr<IHttpClient> Create();

    virtual ~IHttpClient() = default;

    /// Starts a POST of `body` with the given extra headers ("Name: value"); an empty `contentType` sends
    /// none. The exchange keeps to `limits`: past a time-out it fails (errorText), past a size limit it is
    /// read no further (limitError). Returns the id to look the exchange up by; it moves at the next Poll.
    virtual RequestId Post(const std::string& url, std::string body, const std::vector<std::string>& headers,
                           const std::string& contentType, const TransportLimits& limits) = 0;
    /// Moves every transfer forward without blocking and records the ones that finished.
    virtual void Poll() = 0;
    /// True once the exchange has finished (successfully or not). Unknown ids read as finished.
    virtual bool IsDone(RequestId id) const = 0;
    /// The result of a finished exchange; null while it is in flight or when the id is unknown.
    virtual const HttpResponse* Result(RequestId id) const = 0;
    /// Moves the body of a finished exchange out (its result keeps an empty body); empty while the
    /// exchange is in flight or when the id is unknown.
    virtual std::string TakeBody(RequestId id) = 0;
    /// Ends an exchange (aborting it when still in flight) and frees what it holds.
    virtual void Release(RequestId id) = 0;
    /// Number of exchanges started and not yet released.
    virtual std::size_t Count() const = 0;
};
