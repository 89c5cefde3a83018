/*
 * Maps each event kind to a string literal, so the returned view stays valid for the whole run.
 */
#include "client/platform/AdEvent.h"

std::string_view AdEventKindName(AdEventKind kind)
{
    switch (kind)
    {
    case AdEventKind::Loaded:
        return "Loaded";
    case AdEventKind::FailedToLoad:
        return "FailedToLoad";
    case AdEventKind::Opening:
        return "Opening";
    case AdEventKind::Started:
        return "Started";
    case AdEventKind::Rewarded:
        return "Rewarded";
    case AdEventKind::Closed:
        return "Closed";
    case AdEventKind::LeavingApplication:
        return "LeavingApplication";
    }
    // Reached only by a value outside the enumerators listed above.
    return "Unknown";
}
