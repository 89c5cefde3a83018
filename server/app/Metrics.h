#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>

namespace pv::server
{

/// The server's counters for operators, written in the Prometheus text format by /metrics: requests by
/// command and status with latency histograms, connections refused as they came by reason, rate-limited
/// requests by limit, and the latency of storage writes (each returns once committed). Command labels are
/// the known commands and "other", so no request can add a label of its own. Thread-safe.
class Metrics
{
public:
    /// One answered request (command "" for requests that named none).
    void CountRequest(std::string_view command, int status, std::chrono::microseconds elapsed);
    /// One connection refused as it came ("max_connections", "per_address").
    void CountRefusedConnection(std::string_view reason);
    /// One request refused by a rate limit ("address", "account").
    void CountRateLimited(std::string_view limit);
    /// One storage write, from the call to its commit.
    void ObserveCommit(std::chrono::microseconds elapsed);
    /// Runs a storage write and observes how long it took to commit; returns what it returns.
    template <class Write>
    auto TimeCommit(Write&& write)
    {
        const auto start = std::chrono::steady_clock::now();
        const auto observe = [&]
        {
            ObserveCommit(std::chrono::duration_cast<std::chrono::microseconds>(
                std::chrono::steady_clock::now() - start));
        };
        if constexpr (std::is_void_v<decltype(write())>)
        {
            write();
            observe();
        }
        else
        {
            auto result = write();
            observe();
            return result;
        }
    }
    /// Requests counted so far with that command label and status (tests).
    std::uint64_t Requests(std::string_view command, int status) const;

    /// The counters in the Prometheus text format (version 0.0.4).
    std::string Text() const;

private:
    static constexpr std::array<double, 13> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                        0.1,    0.25,  0.5,    1.0,   2.5,  5.0};
    struct Histogram
    {
        std::array<std::uint64_t, kBuckets.size()> counts{}; ///< observations up to each bound
        std::uint64_t count = 0;
        double sum = 0;

        void Observe(double seconds);
        void Write(std::string& out, const std::string& name, const std::string& labels) const;
    };
    struct CommandStats
    {
        std::map<int, std::uint64_t> byStatus;
        Histogram latency;
    };

    using Counters = std::map<std::string, std::uint64_t, std::less<>>;

    static std::string_view Label(std::string_view command);
    void Increment(Counters& counters, std::string_view key);

    mutable std::mutex m_mutex;
    std::map<std::string, CommandStats, std::less<>> m_commands;
    Counters m_refused;
    Counters m_rateLimited;
    Histogram m_commits;
};

} // namespace pv::server
