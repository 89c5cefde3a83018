// A language table's XML through the loader: any bytes load or are refused, every text kept is at most the
// entry bound, and the lookups answer for every language.
#include "client/tables/CLanguageControl.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CLanguageControl table;
    std::string error;
    if (!table.LoadFromText(std::string_view(reinterpret_cast<const char*>(data), size), &error))
        return 0;
    for (int lang = 0; lang < 15; ++lang)
    {
        const auto eLang = static_cast<E_LANG>(lang);
        for (const std::int32_t code : table.CodesOf(eLang))
        {
            table.SetDefaultLang(eLang, table.GetLanguageCode(eLang));
            // The clean-up may only shrink a text, so the bound holds after it too.
            if (table.GetText(code).DisplayOrder().size() > CLanguageControl::kMaxEntryBytes ||
                table.GetReadingText(code).size() > CLanguageControl::kMaxEntryBytes)
                std::abort();
        }
    }
    (void)table.GetLanguageCode(std::string("en"));
    if (table.LoadProblems().size() > CLanguageControl::kMaxProblemLines + 1)
        std::abort();
    return 0;
}
