#pragma once
// Read-only walk over a command reply: a top-level container (array or object) whose members are
// containers of records, each record a JSON object. Members and records are reached by position only, in
// the order of the reply (object containers too; their member names carry no meaning), each in constant
// time. Every field reads as text. Parsing refuses nesting deeper than kMaxDepth, so no reply can make a
// later walk or dump recurse without bound.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

/// Thrown when a handler meets a field it cannot use; the transport catches it at the handler boundary.
class ReplyFormatError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class ReplyReader
{
public:
    /// One record (a JSON object). Fields that are absent read as empty text.
    class Record
    {
    public:
        explicit Record(const nlohmann::ordered_json* node) : m_node(node) {}
        /// True when the record carries the field (whatever its value).
        bool Has(std::string_view field) const;
        /// The field as text: a string as is, a number in decimal, true/false, "" for null or absent.
        std::string Text(std::string_view field) const;
        /// The field read as a 32-bit decimal integer; throws ReplyFormatError when it is not one
        /// (an absent field reads as empty text and so throws too).
        std::int32_t Int(std::string_view field) const;
        /// The field read as a 64-bit decimal integer; throws ReplyFormatError when it is not one.
        std::int64_t Int64(std::string_view field) const;
        /// The "strSection" field.
        std::string Section() const { return Text("strSection"); }

    private:
        const nlohmann::ordered_json* m_node;
    };

    /// One member of the top level: a container of records.
    class Member
    {
    public:
        explicit Member(const nlohmann::ordered_json* node) : m_node(node) {}
        /// Number of records; 0 when the member is not a container.
        std::size_t Count() const;
        /// The record at `index`; throws ReplyFormatError when out of range or not an object.
        Record At(std::size_t index) const;

    private:
        const nlohmann::ordered_json* m_node;
    };

    /// Deepest nesting of containers a reply may have (the records sit at depth 3).
    static constexpr std::size_t kMaxDepth = 16;

    /// Parses a reply text; none when it is not JSON, nests deeper than kMaxDepth or its top level is not a
    /// container. A member name repeated in one object keeps the later value at the first place. Inside a
    /// Prepared scope of this very text the prepared result is taken instead (once).
    static std::optional<ReplyReader> Parse(std::string_view text);
    /// The same parse, never taking a prepared result: safe on any thread.
    static std::optional<ReplyReader> ParseDocument(std::string_view text);

    /// A reply parsed before its handler runs (the transport parses a large one off the main thread).
    class Prepared;

    /// Number of members of the top-level container.
    std::size_t Count() const;
    /// The member at `index`; throws ReplyFormatError when out of range or not a container.
    Member At(std::size_t index) const;

    /// Reads a decimal 32-bit integer the way field values are read (optional sign, surrounding white
    /// space allowed); none when the text is not one or is out of range.
    static std::optional<std::int32_t> ParseInt32(std::string_view text);
    /// The same for 64-bit integers.
    static std::optional<std::int64_t> ParseInt64(std::string_view text);

private:
    explicit ReplyReader(nlohmann::ordered_json root);
    /// The prepared result for `text`, once, when the innermost scope holds it.
    static std::optional<std::optional<ReplyReader>> TakePrepared(std::string_view text);

    /// Shared and never changed: copies of a reader are cheap, and the last one frees the document.
    std::shared_ptr<const nlohmann::ordered_json> m_root;
    static inline Prepared* s_prepared = nullptr;
};

/// While the scope is alive, the first Parse of the very text it was made from (the same characters at
/// the same address) returns the prepared result (sharing its document) without parsing again. Main thread
/// only; scopes nest.
class ReplyReader::Prepared
{
public:
    Prepared(std::string_view text, std::optional<ReplyReader> result);
    ~Prepared();
    Prepared(const Prepared&) = delete;
    Prepared& operator=(const Prepared&) = delete;

private:
    friend class ReplyReader;
    std::string_view m_text;
    std::optional<ReplyReader> m_result;
    bool m_taken = false;
    Prepared* m_outer;
};
