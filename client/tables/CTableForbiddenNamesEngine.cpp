// The engine-bound members of Table::CTableForbiddenNames (see the header): they live in pv_client_tables so
// that pv_tables_forbidden needs no engine.
#include "client/tables/CTableForbiddenNames.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace Table
{
// Both lists end up empty on failure: here when there is no engine or resource, and inside
// LoadFromText when the XML is malformed. The loaded flag stays false, so a later call tries
// again.
void CTableForbiddenNames::LoadFromFile()
{
    if (m_bCompleteLoad)
        return;
    pv::Engine* engine = pv::Engine::Current();
    const std::optional<std::string> text =
        engine ? engine->GetTexts().Load(kResourceName) : std::optional<std::string>();
    if (!text)
    {
        m_dtnrData.clear();
        m_dicPVPName.clear();
        pv::Log::Error("CTableForbiddenNames: no text resource \"" + std::string(kResourceName) + "\"");
        return;
    }
    std::string error;
    if (!LoadFromText(*text, &error))
        pv::Log::Error("CTableForbiddenNames: ForbiddenNames.xml is not valid XML: " + error);
}

std::string CTableForbiddenNames::GetPVPName() const
{
    pv::Engine* engine = pv::Engine::Current();
    // An empty list returns before the draw, so Range is not asked for a number from an empty
    // span.
    if (!engine || m_dicPVPName.empty())
        return "";
    return GetPVPName(engine->GetRandom().Range(0, GetPVPNameCount()));
}
} // namespace Table
