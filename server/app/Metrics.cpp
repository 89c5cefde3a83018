/*
 * Keeps request, refusal and commit figures in memory and prints them as Prometheus text. Command
 * names pass through Label before they become map keys, so the map of commands stays bounded.
 * Counting, reading and printing share one mutex, while Histogram has no lock of its own and
 * relies on its caller holding that one. Durations come in as microseconds and are stored as
 * seconds.
 */
#include "server/app/Metrics.h"

#include <cstdio>

namespace pv::server
{
namespace
{
constexpr std::string_view kKnownCommands[] = {"login",     "userinfo",   "version", "logger2", "nickname",
                                               "inputrank", "servertime", "health",  "metrics", "static"};

double Seconds(std::chrono::microseconds elapsed)
{
    return static_cast<double>(elapsed.count()) / 1e6;
}

std::string Number(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", value);
    return text;
}

void Header(std::string& out, const char* name, const char* type, const char* help)
{
    out += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}
} // namespace

// Folds a command into a fixed set of labels: an empty one gives none, a listed one gives itself
// and the rest give other. The result points at static text, so it outlives the argument.
std::string_view Metrics::Label(std::string_view command)
{
    if (command.empty())
        return "none";
    for (const std::string_view known : kKnownCommands)
        if (command == known)
            return known;
    return "other";
}

void Metrics::Histogram::Observe(double seconds)
{
    // Buckets are cumulative, so there is no break at the first match: 0.003 s raises the ten
    // bounds from 0.005 to 5. An observation of 7 s raises none of them and shows only in count
    // and sum.
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        if (seconds <= kBuckets[i])
            ++counts[i];
    ++count;
    sum += seconds;
}

void Metrics::Histogram::Write(std::string& out, const std::string& name, const std::string& labels) const
{
    // Without labels the bucket lines must not begin with a comma: {le="0.5"}, but
    // {command="login",le="0.5"}.
    const std::string sep = labels.empty() ? "" : ",";
    for (std::size_t i = 0; i < kBuckets.size(); ++i)
        out += name + "_bucket{" + labels + sep + "le=\"" + Number(kBuckets[i]) + "\"} " +
               std::to_string(counts[i]) + "\n";
    out += name + "_bucket{" + labels + sep + "le=\"+Inf\"} " + std::to_string(count) + "\n";
    const std::string braces = labels.empty() ? "" : "{" + labels + "}";
    out += name + "_sum" + braces + " " + Number(sum) + "\n";
    out += name + "_count" + braces + " " + std::to_string(count) + "\n";
}

void Metrics::CountRequest(std::string_view command, int status, std::chrono::microseconds elapsed)
{
    const std::string_view label = Label(command);
    std::lock_guard lock(m_mutex);
    // The map compares with std::less<>, so a string_view is looked up directly and a std::string
    // is built only for a label's first count.
    auto it = m_commands.find(label);
    if (it == m_commands.end())
        it = m_commands.emplace(std::string(label), CommandStats{}).first;
    ++it->second.byStatus[status];
    it->second.latency.Observe(Seconds(elapsed));
}

// Keys are stored and later printed as given, without Label, so callers need to pass a small fixed
// set of plain words.
void Metrics::Increment(Counters& counters, std::string_view key)
{
    std::lock_guard lock(m_mutex);
    auto it = counters.find(key);
    if (it == counters.end())
        it = counters.emplace(std::string(key), 0).first;
    ++it->second;
}

void Metrics::CountRefusedConnection(std::string_view reason)
{
    Increment(m_refused, reason);
}

void Metrics::CountRateLimited(std::string_view limit)
{
    Increment(m_rateLimited, limit);
}

void Metrics::ObserveCommit(std::chrono::microseconds elapsed)
{
    std::lock_guard lock(m_mutex);
    m_commits.Observe(Seconds(elapsed));
}

std::uint64_t Metrics::Requests(std::string_view command, int status) const
{
    std::lock_guard lock(m_mutex);
    // The lookup goes through Label as counting did, so an unlisted command reads the shared count
    // of other.
    const auto it = m_commands.find(Label(command));
    if (it == m_commands.end())
        return 0;
    const auto count = it->second.byStatus.find(status);
    return count == it->second.byStatus.end() ? 0 : count->second;
}

std::string Metrics::Text() const
{
    // Held for the whole text, so totals and histograms come from one moment; calling Requests or
    // another locking method from here would deadlock.
    std::lock_guard lock(m_mutex);
    std::string out;
    Header(out, "pv_requests_total", "counter", "Requests answered, by command and HTTP status.");
    for (const auto& [command, stats] : m_commands)
        for (const auto& [status, count] : stats.byStatus)
            out += "pv_requests_total{command=\"" + command + "\",status=\"" + std::to_string(status) +
                   "\"} " + std::to_string(count) + "\n";
    Header(out, "pv_request_duration_seconds", "histogram",
           "Time from a request's first byte to its reply, by command.");
    for (const auto& [command, stats] : m_commands)
        stats.latency.Write(out, "pv_request_duration_seconds", "command=\"" + command + "\"");
    Header(out, "pv_refused_connections_total", "counter", "Connections refused as they came, by reason.");
    for (const auto& [reason, count] : m_refused)
        out += "pv_refused_connections_total{reason=\"" + reason + "\"} " + std::to_string(count) + "\n";
    Header(out, "pv_rate_limited_total", "counter", "Requests refused by a rate limit, by limit.");
    for (const auto& [limit, count] : m_rateLimited)
        out += "pv_rate_limited_total{limit=\"" + limit + "\"} " + std::to_string(count) + "\n";
    Header(out, "pv_storage_commit_seconds", "histogram", "Storage writes, from the call to the commit.");
    m_commits.Write(out, "pv_storage_commit_seconds", "");
    return out;
}

} // namespace pv::server
