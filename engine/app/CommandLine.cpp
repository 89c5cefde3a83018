#include "engine/app/CommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace pv
{

namespace
{

/// The usage text: "usage: PROGRAM FORM" and a line under it for each further form, then each heading
/// with its options. An option shows its short names and its first long name (later long names are
/// spellings it also takes) and the kind of value it takes.
class HelpFormat : public CLI::Formatter
{
public:
    HelpFormat(std::string program, std::vector<std::string> forms)
        : m_program(std::move(program)), m_forms(std::move(forms))
    {
        column_width(CommandLine::kDescriptionColumn);
    }

    std::string make_help(const CLI::App* app, std::string, CLI::AppFormatMode) const override
    {
        const std::string footer = make_footer(app);
        return make_usage(app, m_program) + Groups(*app) + (footer.empty() ? "" : "\n" + footer);
    }

    std::string make_usage(const CLI::App*, std::string) const override
    {
        std::string text;
        const std::string indent(std::string("usage: ").size(), ' ');
        for (std::size_t i = 0; i < m_forms.size(); ++i)
            text += (i == 0 ? "usage: " : indent) + m_program + " " + m_forms[i] + "\n";
        return text;
    }

    /// The option's names and value, then its description from the description column (on a line of its
    /// own when the names reach within two spaces of it), each further line of it indented to that column.
    std::string make_option(const CLI::Option* option, bool positional) const override
    {
        const std::size_t column = get_column_width();
        const std::string names = "  " + make_option_name(option, positional) + make_option_opts(option);
        std::string text = names;
        if (names.size() + 2 > column)
            text += "\n" + std::string(column, ' ');
        else
            text += std::string(column - names.size(), ' ');
        for (const char c : make_option_desc(option))
        {
            text += c;
            if (c == '\n')
                text += std::string(column, ' ');
        }
        return text + "\n";
    }

    std::string make_option_name(const CLI::Option* option, bool) const override
    {
        std::string name;
        for (const std::string& letter : option->get_snames())
            name += "-" + letter + ",";
        if (!option->get_lnames().empty())
            name += "--" + option->get_lnames().front();
        else if (!name.empty())
            name.pop_back();
        return name;
    }

    std::string make_option_opts(const CLI::Option* option) const override
    {
        if (!option->get_option_text().empty())
            return " " + option->get_option_text();
        return option->get_type_size() == 0 ? std::string() : " " + option->get_type_name();
    }

private:
    /// Every heading that has options shown, in the order the headings came, each with its options.
    std::string Groups(const CLI::App& app) const
    {
        std::string text;
        for (const std::string& group : app.get_groups())
        {
            const std::vector<const CLI::Option*> options =
                app.get_options([&group](const CLI::Option* option) { return option->get_group() == group; });
            if (!group.empty() && !options.empty())
                text += make_group(group, false, options);
        }
        return text;
    }

    std::string m_program;
    std::vector<std::string> m_forms;
};

/// CLI11 reports a value option without its value as "NAME: 1 required TYPE missing".
std::string MissingValue(const std::string& report)
{
    const std::size_t colon = report.find(": ");
    if (!report.starts_with("-") || colon == std::string::npos)
        return report;
    return report.substr(0, colon) + " needs a value";
}

} // namespace

CommandLine::CommandLine(std::string program, std::vector<std::string> forms)
    : m_app(std::make_unique<CLI::App>())
{
    m_app->name(program);
    m_app->formatter(std::make_shared<HelpFormat>(std::move(program), std::move(forms)));
    m_app->allow_extras();
    m_app->option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::TakeLast);
    // --help is an ordinary flag, so that it waits until the other arguments are found good.
    m_app->set_help_flag();
    m_app->add_flag("-h,--help", m_help, "this text");
}

CommandLine::~CommandLine() = default;

CLI::App& CommandLine::App()
{
    return *m_app;
}

const CLI::App& CommandLine::App() const
{
    return *m_app;
}

CLI::Option* CommandLine::AddValue(CLI::App& app, const std::string& name, const std::string& valueName,
                                   const std::string& description, ValueReader read)
{
    return app
        .add_option_function<std::string>(
            name,
            [read = std::move(read)](const std::string& value)
            {
                if (const std::optional<std::string> problem = read(value))
                    throw CLI::ValidationError(*problem);
            },
            description)
        ->type_name(valueName);
}

std::optional<std::string> CommandLine::Parse(const std::vector<std::string>& args)
{
    std::vector<std::string> reversed(args.rbegin(), args.rend()); // CLI11 takes them last first
    try
    {
        m_app->parse(reversed);
    }
    catch (const CLI::ArgumentMismatch& mismatch)
    {
        return MissingValue(mismatch.what());
    }
    catch (const CLI::ParseError& error)
    {
        return std::string(error.what());
    }
    const std::vector<std::string> unknown = m_app->remaining();
    if (!unknown.empty())
        return "unknown option: " + unknown.front();
    return std::nullopt;
}

std::optional<std::string> CommandLine::Parse(int argc, char** argv)
{
    return Parse(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
}

std::string CommandLine::Help() const
{
    return m_app->help();
}

} // namespace pv
