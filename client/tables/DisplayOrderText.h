#pragma once

#include <string>

/// A text of the language table in display order: the order a renderer without bidirectional layout draws
/// from left to right, each Arabic run reversed when the table loads. The engine lays out logical text (the
/// order text is read and typed) and orders right-to-left runs itself, so a label given this text would
/// draw Arabic backwards. Labels take CLanguageControl::GetReadingText; this type keeps the two apart: it
/// reads as text only through DisplayOrder().
class DisplayOrderText
{
public:
    explicit DisplayOrderText(const std::string& text) : m_text(&text) {}

    /// The text in display order.
    const std::string& DisplayOrder() const { return *m_text; }
    bool empty() const { return m_text->empty(); }

private:
    const std::string* m_text; // owned by the table, which lives for the whole run
};
