#pragma once

#include <chrono>
#include <cstddef>
#include <string>

namespace pv::server
{

/// Settings of the public rankings pages.
struct RankingsPagesSettings
{
    std::string languageTable; ///< the game's texts; empty = the shipped one (ShippedFiles)
    std::string flagsDir = "/usr/share/flags/countries/16x11"; ///< famfamfam-flag-png's 16 x 11 flags
    std::size_t rows = 50;                                     ///< rows of a list page
    std::size_t overviewRows = 10;                             ///< rows of each mode on the overview
    bool playLink = false;                                     ///< the server serves the game too: link to it
};

} // namespace pv::server
