// A reply text through the reader every command handler walks: parse, then every member, every record and
// the fields the handlers read, as text and as numbers. A field that is not a number throws the reader's own
// error, which the transport catches; nothing else may fail.
#include "client/online/ReplyReader.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace
{
void ReadRecord(const ReplyReader::Record& record)
{
    for (const char* field :
         {"strSection", "iResultCode", "lUserSeq", "strName", "iScore", "iRank", "strCountry"})
    {
        (void)record.Has(field);
        (void)record.Text(field);
        try
        {
            (void)record.Int(field);
            (void)record.Int64(field);
        }
        catch (const ReplyFormatError&)
        {
        }
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    (void)ReplyReader::ParseInt32(text);
    (void)ReplyReader::ParseInt64(text);
    const std::optional<ReplyReader> reply = ReplyReader::ParseDocument(text);
    if (!reply)
        return 0;
    for (std::size_t m = 0; m <= reply->Count(); ++m)
    {
        try
        {
            const ReplyReader::Member member = reply->At(m);
            for (std::size_t r = 0; r <= member.Count(); ++r)
                ReadRecord(member.At(r));
        }
        catch (const ReplyFormatError&)
        {
        }
    }
    return 0;
}
