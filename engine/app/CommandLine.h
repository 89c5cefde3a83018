#pragma once
// The command line of an engine program, read by CLI11. Each part of the program registers its options on
// App() (the engine's through AppOptions::AddTo, a game's its own, each under a heading of its own), then
// Parse() reads the arguments once and Help() is the usage text made from what was registered. Rules every
// program shares:
//   - "--name value" and "--name=value" alike;
//   - an option given twice keeps its last value (an option that collects, like a repeatable --param, keeps
//     every one);
//   - an argument that is no option is refused as "unknown option: ARG", a value option without a value as
//     "--name needs a value"; a value that does not fit its option is refused with the option's own message;
//   - -h and --help ask for the usage text (HelpAsked()), after every other argument was found good.
// CLI11 stays out of this header: the files that register options include <CLI/CLI.hpp> themselves.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace CLI
{
class App;
class Option;
} // namespace CLI

namespace pv
{

class CommandLine
{
public:
    /// Column of the option descriptions in Help().
    static constexpr std::size_t kDescriptionColumn = 26;

    /// `program` names the program in the usage lines; `forms` are what may follow it, one usage line each
    /// (e.g. "[options]"), the first after "usage:".
    CommandLine(std::string program, std::vector<std::string> forms);
    ~CommandLine();
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    /// Reads the value of an option: nothing when it was taken, else why it was refused (the whole message).
    using ValueReader = std::function<std::optional<std::string>(const std::string& value)>;

    /// The parser the program's parts register their options on.
    CLI::App& App();
    const CLI::App& App() const;
    /// Registers the value option `name` on `app`, its value shown as `valueName` in the usage text, read by
    /// `read` when the option is given (the last time, when it is given more than once).
    static CLI::Option* AddValue(CLI::App& app, const std::string& name, const std::string& valueName,
                                 const std::string& description, ValueReader read);

    /// Reads the arguments (without the program name): nothing when they are good, else what is wrong.
    std::optional<std::string> Parse(const std::vector<std::string>& args);
    /// Parse() of main()'s arguments.
    std::optional<std::string> Parse(int argc, char** argv);
    /// True when the arguments asked for the usage text.
    bool HelpAsked() const { return m_help; }
    /// The usage lines, then every option under its heading, with its description.
    std::string Help() const;

private:
    std::unique_ptr<CLI::App> m_app;
    bool m_help = false;
};

} // namespace pv
