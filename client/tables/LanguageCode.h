#pragma once

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/FontFace.h"
#include "engine/ui/UILabel.h"

#include <cstdint>
#include <vector>

/// Fills a screen's labels from the language table and switches their font for Korean, Japanese, Chinese and
/// Thai. At creation it makes sure the table is loaded; at start, by the current language: Korean, Chinese
/// (both forms) and Thai labels get their texts and the language's faces at the same size, Japanese at 0.7
/// of the size; any other language keeps the labels as designed. The engine has one interface label type,
/// so the plain and the rich-text lists both hold labels; each list has its own faces.
class LanguageCode : public pv::Component
{
public:
    std::vector<pv::Ref<pv::UILabel>> textList;     ///< labels filled from textCodeList
    std::vector<std::int32_t> textCodeList;         ///< text codes of textList, same length
    std::vector<pv::Ref<pv::UILabel>> textMeshList; ///< rich-text labels filled from textMeshCodeList
    std::vector<std::int32_t> textMeshCodeList;     ///< text codes of textMeshList, same length

    pv::FontFace krFont = pv::FontFace::Korean;
    pv::FontFace krRichFont = pv::FontFace::Korean;
    pv::FontFace zhFont = pv::FontFace::Chinese;
    pv::FontFace zhRichFont = pv::FontFace::Chinese;
    pv::FontFace jpFont = pv::FontFace::Japanese;
    pv::FontFace jpRichFont = pv::FontFace::Japanese;
    pv::FontFace thFont = pv::FontFace::Thai;
    pv::FontFace thRichFont = pv::FontFace::Thai;

    /// Loads the language table (once per run).
    void OnCreate() override;
    /// The font and text switch by the current language.
    void OnStart() override;

    /// For each list whose code list has the same length: each label gets the current language's text of its
    /// code, its size times ratio cut toward zero to a whole number, and the face (targetFont for textList,
    /// targetRichFont for textMeshList). Labels whose object is gone are skipped.
    void ChangeFontTo(pv::FontFace targetFont, pv::FontFace targetRichFont, float ratio);
};
