/*
 * Adds CORS headers for the one configured origin; Preflight sends its own reply through Apply
 * too, so both name the origin alike.
 */
#include "server/http/CorsPolicy.h"

namespace pv::server
{

void CorsPolicy::Apply(HttpReply& reply) const
{
    if (!Enabled())
        return;
    reply.headers.Set("Access-Control-Allow-Origin", m_allowOrigin);
    reply.headers.Set("Access-Control-Expose-Headers", kExposedHeaders);
    if (m_allowOrigin != "*")
        reply.headers.Set("Vary", "Origin"); // a cache must not hand this reply to another origin
}

HttpReply CorsPolicy::Preflight() const
{
    HttpReply reply;
    reply.status = 204;
    reply.command = "preflight";
    // Set before the test, so an OPTIONS request learns the methods even with CORS off.
    reply.headers.Set("Allow", kAllowedMethods);
    if (Enabled())
    {
        reply.headers.Set("Access-Control-Allow-Methods", kAllowedMethods);
        reply.headers.Set("Access-Control-Allow-Headers", kAllowedHeaders);
        reply.headers.Set("Access-Control-Max-Age", kMaxAgeSeconds);
        Apply(reply);
    }
    return reply;
}

} // namespace pv::server
