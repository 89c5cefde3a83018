#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/UILabel.h"

#include <cstdint>
#include <vector>

/// Fills the labels of one screen from the language table at start, in all fifteen languages, each in the
/// face of the current language. A label whose code has no text keeps the text it was built with (English).
/// The screen kit registers its labels with the nearest LocalizedText above them.
class LocalizedText : public pv::Component
{
public:
    /// The label shows the text of the code.
    void Add(pv::UILabel& label, std::int32_t iCode);
    /// Texts and faces for the current language, now.
    void Apply();
    /// The code a label was registered with, or 0.
    std::int32_t CodeOf(const pv::UILabel& label) const;

    void OnStart() override { Apply(); }

private:
    struct Entry
    {
        pv::Ref<pv::UILabel> label;
        std::int32_t iCode = 0;
    };
    std::vector<Entry> m_entries;
};
