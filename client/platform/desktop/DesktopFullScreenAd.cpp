/*
 * Gives each outcome of a full-screen ad its fixed lower-case word.
 */
#include "client/platform/desktop/DesktopFullScreenAd.h"

std::string_view DesktopAdOutcomeName(DesktopAdOutcome outcome)
{
    switch (outcome)
    {
    case DesktopAdOutcome::Finished:
        return "finished";
    case DesktopAdOutcome::Skipped:
        return "skipped";
    case DesktopAdOutcome::Failed:
        return "failed";
    case DesktopAdOutcome::Closed:
        return "closed";
    }
    // Reached only by a value that is none of the enumerators.
    return "closed";
}
