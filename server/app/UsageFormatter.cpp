/*
 * Shapes CLI11's help text: fixed usage lines, spaced flag names, and descriptions split into
 * words and wrapped again to the room beside the flag column.
 */
#include "server/app/UsageFormatter.h"

#include <sstream>
#include <vector>

namespace pv::server
{
namespace
{
/// Puts the words in lines of at most width characters (a longer word has a line of its own).
std::string Wrap(const std::vector<std::string>& words, std::size_t width)
{
    std::string wrapped;
    std::size_t lineLength = 0;
    for (const std::string& word : words)
    {
        // The 1 is the joining space: at width 10, a line of 6 takes a word of 3 (6 + 1 + 3 = 10)
        // but not one of 4.
        if (lineLength > 0 && lineLength + 1 + word.size() > width)
        {
            wrapped += '\n';
            lineLength = 0;
        }
        else if (lineLength > 0)
        {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}

std::vector<std::string> Words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}
} // namespace

UsageFormatter::UsageFormatter(std::string usage, std::size_t width)
    : m_usage(std::move(usage)), m_width(width)
{
}

std::string UsageFormatter::make_usage(const CLI::App*, std::string) const
{
    return m_usage;
}

std::string UsageFormatter::make_option_name(const CLI::Option* option, bool positional) const
{
    std::string names = CLI::Formatter::make_option_name(option, positional);
    // Turns "-h,--help" into "-h, --help". The search resumes behind the inserted text, or it
    // would find the same comma forever.
    for (auto comma = names.find(','); comma != std::string::npos; comma = names.find(',', comma + 2))
        names.replace(comma, 1, ", ");
    return names;
}

std::string UsageFormatter::make_option_desc(const CLI::Option* option) const
{
    std::vector<std::string> words = Words(option->get_description());
    if (const std::string& shown = option->get_default_str(); !shown.empty())
        words.push_back("(default " + shown + ")"); // kept on one line
    // The sizes are unsigned, so a column as wide as the text or wider must not be subtracted; the
    // full width is used then.
    return Wrap(words, m_width > get_column_width() ? m_width - get_column_width() : m_width);
}

} // namespace pv::server
