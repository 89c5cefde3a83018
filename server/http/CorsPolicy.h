#pragma once

#include "server/http/HttpReply.h"

#include <string>

namespace pv::server
{

/// Cross-origin access for the web build of the game: with an allowed origin configured, every reply names
/// it and exposes the envelope headers and Date to scripts, and OPTIONS preflights are answered. Without
/// one (the default) replies carry no CORS header, so browsers keep other origins out.
class CorsPolicy
{
public:
    /// allowOrigin: the Access-Control-Allow-Origin value ("*" or one origin); empty turns CORS off.
    explicit CorsPolicy(std::string allowOrigin = {}) : m_allowOrigin(std::move(allowOrigin)) {}

    /// Adds the CORS headers to a reply (nothing when off).
    void Apply(HttpReply& reply) const;
    /// The answer to an OPTIONS request: 204 with Allow, plus the preflight headers when on.
    HttpReply Preflight() const;
    /// Whether an origin is configured.
    bool Enabled() const { return !m_allowOrigin.empty(); }

    static constexpr const char* kExposedHeaders = "PDO-ERRORCODE, PDO-DATAROWS, Date";
    static constexpr const char* kAllowedMethods = "GET, POST, OPTIONS";
    static constexpr const char* kAllowedHeaders = "Accept, Content-Type";
    static constexpr const char* kMaxAgeSeconds = "600";

private:
    std::string m_allowOrigin;
};

} // namespace pv::server
