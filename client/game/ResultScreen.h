#pragma once

#include <cstdint>

/// The result screen as the score keeper sees it: a component of the object named "Result Poopup" takes the
/// player's weekly rank from the end-of-game ranking reply.
class ResultScreen
{
public:
    virtual ~ResultScreen() = default;
    /// Shows the weekly rank (and its medal for ranks 1 to 3).
    virtual void setResultData(std::int32_t globalRank) = 0;
};
