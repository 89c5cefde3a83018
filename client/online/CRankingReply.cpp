/*
 * Turns the text of a ranking reply into plain values in one pass over its members and their
 * records. The section name decides where a record goes: list rows are appended in the order met,
 * while a later mode or user record replaces an earlier one. A format error ends the pass and is
 * caught in Parse, so callers learn of it from the result's fields.
 */
#include "client/online/CRankingReply.h"

#include "client/online/ReplyReader.h"

namespace
{
stRankData ReadRow(const ReplyReader::Record& record)
{
    stRankData row;
    row.sNick = record.Text("strNick");
    row.iScore = record.Int("lValue");
    row.sCountry = record.Text("strCountry");
    row.lUserSeq = record.Int64("lUserSeq");
    return row;
}

CRankingReply::UserRankData ReadUser(const ReplyReader::Record& record)
{
    CRankingReply::UserRankData user;
    user.ThisWeekRank = record.Int("ThisWeekRank");
    user.ThisWeekPoint = record.Int("ThisWeekPoint");
    user.LastWeekRank = record.Int("LastWeekRank");
    user.LastWeekPoint = record.Int("LastWeekPoint");
    user.FullBestRank = record.Int("FullBestRank");
    user.FullBestPoint = record.Int("FullBestPoint");
    user.strWeekly = record.Text("Weekly");
    return user;
}
} // namespace

CRankingReply CRankingReply::Parse(std::string_view text)
{
    CRankingReply reply;
    const std::optional<ReplyReader> reader = ReplyReader::Parse(text);
    if (!reader)
    {
        reply.strError = "the reply is not JSON";
        return reply;
    }
    try
    {
        for (std::size_t m = 0; m < reader->Count(); ++m)
        {
            const ReplyReader::Member member = reader->At(m);
            for (std::size_t r = 0; r < member.Count(); ++r)
            {
                const ReplyReader::Record record = member.At(r);
                // Counted before the section is looked at, so a record of an unknown section, or
                // one that then fails to read, also makes the reply non-empty.
                ++reply.m_iRecords;
                const std::string section = record.Section();
                if (section == "MODETYPE")
                {
                    reply.iModeType = record.Int("iModeType");
                }
                else if (section == "THISWEEK")
                {
                    // ReadRow finishes before the row is appended: if the third row throws, the
                    // first two stay and no half-read row follows them.
                    reply.thisWeekRankList.push_back(ReadRow(record));
                }
                else if (section == "LASTWEEK")
                {
                    reply.lastWeekRankList.push_back(ReadRow(record));
                }
                else if (section == "FULLTIME")
                {
                    reply.allTimeRankList.push_back(ReadRow(record));
                }
                else if (section == "USERRANKDATA")
                {
                    reply.user = ReadUser(record);
                }
            }
        }
        reply.bComplete = true;
    }
    catch (const ReplyFormatError& error)
    {
        reply.strError = error.what();
    }
    return reply;
}
