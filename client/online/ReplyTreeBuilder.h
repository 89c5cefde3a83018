#pragma once
// Builds the document of a reply from the JSON parser's events, in linear time: objects keep their
// members in reply order (a repeated name replaces the earlier value in place), and nesting deeper than a
// limit stops the parse.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class ReplyTreeBuilder final : public nlohmann::json_sax<nlohmann::ordered_json>
{
public:
    using Json = nlohmann::ordered_json;

    explicit ReplyTreeBuilder(std::size_t maxDepth) : m_maxDepth(maxDepth) {}

    /// Parses the whole text; false when it is not one JSON value or nests too deep.
    bool Parse(std::string_view text);
    /// The document (valid after a successful Parse).
    Json& Root() { return m_root; }

    bool null() override;
    bool boolean(bool value) override;
    bool number_integer(number_integer_t value) override;
    bool number_unsigned(number_unsigned_t value) override;
    bool number_float(number_float_t value, const string_t& text) override;
    bool string(string_t& value) override;
    bool binary(binary_t& value) override;
    bool start_object(std::size_t elements) override;
    bool key(string_t& value) override;
    bool end_object() override;
    bool start_array(std::size_t elements) override;
    bool end_array() override;
    bool parse_error(std::size_t position, const std::string& token,
                     const nlohmann::detail::exception& error) override;

private:
    /// An open container; objects past a few members get an index of their names.
    struct Open
    {
        Json* node = nullptr;
        std::unordered_map<std::string, std::size_t> index;
    };
    Json* Add(Json&& value);
    Json* AddMember(Open& object, Json&& value);
    bool OpenContainer(Json&& empty);

    static constexpr std::size_t kLinearSearchMembers = 16;

    std::size_t m_maxDepth;
    Json m_root;
    std::vector<Open> m_open;
    std::string m_key;
};
