// The runner's reports of a few seeds, compared byte for byte with reports kept in the tree
// (tests/client/game/reports/). A change that only moves code around must leave them as they are; a change
// that means to alter play writes them anew (PV_WRITE_REPORTS=1) and shows the difference in its commit.

#include "engine/testing/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace
{
struct BaselineRun
{
    const char* name;      ///< the kept report is reports/<name>.json
    const char* arguments; ///< after --headless, the data folder and the report
};

// Both modes with the autoplay and with a still bar, a stage, and one run that draws every frame.
constexpr BaselineRun kRuns[] = {
    {"challenge-autoplay",
     "--scene GamePlayScene --param mode=Challenge --seed 1 --autoplay --seconds 120 --no-draw --continue decline"},
    {"timeattack-autoplay", "--scene GamePlayScene --param 'mode=Time Attack' --seed 2 --autoplay --seconds 181 "
                            "--no-draw"},
    {"challenge-still", "--scene GamePlayScene --param mode=Challenge --seed 3 --seconds 90 --no-draw --continue "
                        "decline"},
    {"stage5-autoplay", "--scene StagePlayScene --param stage=5 --seed 4 --autoplay --seconds 120 --no-draw"},
    {"challenge-drawn", "--scene GamePlayScene --param mode=Challenge --seed 5 --autoplay --seconds 30 --size "
                        "225x400"},
};

std::string Quote(const std::string& text)
{
    return "'" + text + "'";
}

std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::filesystem::path KeptReport(const char* name)
{
    return std::filesystem::path(PV_SOURCE_DIR) / "tests/client/game/reports" / (std::string(name) + ".json");
}

/// Runs the game executable headless and gives its report ("" when it wrote none).
std::string RunReport(const std::filesystem::path& folder, const BaselineRun& run)
{
    const std::filesystem::path report = folder / (std::string(run.name) + ".json");
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + Quote(PV_GAME_EXECUTABLE) +
                                " --headless --data-dir " + Quote((folder / run.name).string()) + " --report " +
                                Quote(report.string()) + " " + run.arguments + " > " +
                                Quote((folder / (std::string(run.name) + ".log")).string()) + " 2>&1";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << run.name << ": " << command;
    return ReadFile(report);
}
} // namespace

TEST(ReportBaselineTest, TheKeptSeedsGiveTheKeptReports)
{
    pv::testing::TempDir folder;
    const bool write = std::getenv("PV_WRITE_REPORTS") != nullptr;
    for (const BaselineRun& run : kRuns)
    {
        const std::string report = RunReport(folder.GetPath(), run);
        ASSERT_FALSE(report.empty()) << run.name << " wrote no report";
        if (write)
        {
            std::ofstream(KeptReport(run.name), std::ios::binary) << report;
            continue;
        }
        const std::string kept = ReadFile(KeptReport(run.name));
        ASSERT_FALSE(kept.empty()) << KeptReport(run.name) << " is missing (PV_WRITE_REPORTS=1 writes it)";
        EXPECT_EQ(report, kept) << run.name << ": the report differs from " << KeptReport(run.name)
                                << " (a change of play writes it anew with PV_WRITE_REPORTS=1)";
    }
}
