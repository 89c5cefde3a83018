/*
 * Localises a screen's labels in two steps: creation makes sure the shared text table is loaded,
 * then start picks faces and a scale by the current language and relabels both lists through one
 * helper.
 */
#include "client/tables/LanguageCode.h"

#include "client/core/CSingleton.h"
#include "client/tables/CLanguageControl.h"

#include <cmath>

namespace
{
void Relabel(const std::vector<pv::Ref<pv::UILabel>>& labels, const std::vector<std::int32_t>& codes,
             pv::FontFace face, float ratio)
{
    // Keeps codes[i] in range; a mismatch skips this list only, and the other is still relabelled.
    if (labels.size() != codes.size())
        return;
    const CLanguageControl& table = CSingleton<CLanguageControl>::Instance();
    for (std::size_t i = 0; i < labels.size(); ++i)
    {
        pv::UILabel* label = labels[i].Get();
        if (!label)
            continue;
        label->SetText(table.GetReadingText(codes[i]));
        // Scales the label's present size, so a second pass would shrink it again: at 0.7, 25
        // becomes 17, then 11.
        label->SetFontSize(std::trunc(label->GetFontSize() * ratio));
        label->SetFont(face);
    }
}
} // namespace

void LanguageCode::OnCreate()
{
    CSingleton<CLanguageControl>::Instance().LoadFromFile();
}

void LanguageCode::OnStart()
{
    // The language must be set before this point; until then it is LANG_KOR.
    switch (CSingleton<CLanguageControl>::Instance().GetDefaultLang())
    {
    case LANG_KOR:
        ChangeFontTo(krFont, krRichFont, 1.0f);
        break;
    case LANG_JAP:
        ChangeFontTo(jpFont, jpRichFont, 0.7f);
        break;
    case LANG_CHI:
    case LANG_TAI:
        ChangeFontTo(zhFont, zhRichFont, 1.0f);
        break;
    case LANG_THA:
        ChangeFontTo(thFont, thRichFont, 1.0f);
        break;
    default:
        break;
    }
}

void LanguageCode::ChangeFontTo(pv::FontFace targetFont, pv::FontFace targetRichFont, float ratio)
{
    Relabel(textList, textCodeList, targetFont, ratio);
    Relabel(textMeshList, textMeshCodeList, targetRichFont, ratio);
}
