#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

/// Gender given with an ad request.
enum class AdGender : std::uint8_t
{
    Unknown, ///< not specified
    Male,
    Female,
};

/// What an ad load asks for: targeting keywords, gender, child-directed treatment and extra parameters.
struct AdRequest
{
    std::vector<std::string> keywords;
    AdGender gender = AdGender::Unknown;
    /// Child-directed treatment: unset when not tagged.
    std::optional<bool> tagForChildDirectedTreatment;
    std::map<std::string, std::string> extras;
};
