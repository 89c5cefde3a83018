/*
 * Keeps pairs of label and text code, and writes text and font into the labels still alive
 * whenever Apply runs.
 */
#include "client/screens/LocalizedText.h"

#include "client/screens/ScreenText.h"

void LocalizedText::Add(pv::UILabel& label, std::int32_t iCode)
{
    m_entries.push_back({pv::Ref<pv::UILabel>(&label), iCode});
}

void LocalizedText::Apply()
{
    const pv::FontFace face = ScreenText::Face();
    for (const Entry& entry : m_entries)
    {
        pv::UILabel* label = entry.label.Get();
        if (label == nullptr)
            continue;
        const std::string text = ScreenText::Get(entry.iCode);
        if (!text.empty())
            label->SetText(text);
        // The font is set even when the code has no text, so a label keeping its built-in text
        // changes face too.
        label->SetFont(face);
    }
}

std::int32_t LocalizedText::CodeOf(const pv::UILabel& label) const
{
    for (const Entry& entry : m_entries)
        if (entry.label == &label)
            return entry.iCode;
    return 0;
}
