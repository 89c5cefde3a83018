#pragma once

#include <CLI/CLI.hpp>

#include <cstddef>
#include <string>

namespace pv::server
{

/// The layout of the server's --help, which the manual page is also made from (help2man): the usage lines
/// given, then "flags:" and one entry per flag, its names and value and what it means, wrapped to the width
/// and ending with "(default X)" where the flag has a default.
class UsageFormatter : public CLI::Formatter
{
public:
    /// usage: the "usage: ..." lines, each ending in a newline; width: of the whole text.
    UsageFormatter(std::string usage, std::size_t width);

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_name(const CLI::Option* option, bool positional) const override;
    std::string make_option_desc(const CLI::Option* option) const override;

private:
    std::string m_usage;
    std::size_t m_width;
};

} // namespace pv::server
