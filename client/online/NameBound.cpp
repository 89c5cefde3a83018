#include "client/online/NameBound.h"

#include "engine/core/Log.h"

std::size_t NameBound::PrefixBytes(std::string_view text, std::size_t maxUnits)
{
    std::size_t units = 0;
    for (std::size_t i = 0; i < text.size(); ++i)
    {
        const auto byte = static_cast<unsigned char>(text[i]);
        if ((byte & 0xC0) == 0x80)
            continue; // a continuation byte belongs to the character before it
        // A character beyond the basic plane takes two UTF-16 units (a surrogate pair).
        const std::size_t width = byte >= 0xF0 ? 2 : 1;
        if (units + width > maxUnits)
            return i;
        units += width;
    }
    return text.size();
}

bool NameBound::CutInPlace(std::string& name)
{
    // A name within the bound in bytes is within it in units too.
    if (name.size() <= kMaxUnits)
        return false;
    const std::size_t keep = PrefixBytes(name, kMaxUnits);
    if (keep == name.size())
        return false;
    name.resize(keep);
    return true;
}

std::string NameBound::Cut(std::string name, std::string_view source)
{
    const std::size_t bytes = name.size();
    if (CutInPlace(name))
        pv::Log::Warning(std::string(source) + ": a name of " + std::to_string(bytes) + " bytes is cut to " +
                         std::to_string(kMaxUnits) + " characters");
    return name;
}
