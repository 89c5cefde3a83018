/*
 * Reads a ranking reply into three bounded row lists, the player's own figures and the mode. Parse
 * walks each member's records in order and sends each one by its section name to the matching list
 * or field. A format error ends the walk but keeps what was read before it, so bComplete, not the
 * presence of rows, tells whether the whole reply was taken in. Rows dropped and names cut are
 * counted on the way and logged once at the end.
 */
#include "client/online/CRankingReply.h"

#include "client/online/NameBound.h"
#include "client/online/ReplyReader.h"
#include "engine/core/Log.h"

namespace
{
/// The row of a record; `cut` counts the names and country codes it had to cut.
stRankData ReadRow(const ReplyReader::Record& record, std::size_t& cut)
{
    stRankData row;
    row.sNick = record.Text("strNick");
    row.iScore = record.Int("lValue");
    row.sCountry = record.Text("strCountry");
    row.lUserSeq = record.Int64("lUserSeq");
    // Both texts are cut before the row reaches a list, so no list holds an overlong one.
    cut += static_cast<std::size_t>(NameBound::CutInPlace(row.sNick));
    cut += static_cast<std::size_t>(NameBound::CutInPlace(row.sCountry));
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
    // Text that does not parse returns early with only strError filled in; there are no counts to
    // log yet.
    const std::optional<ReplyReader> reader = ReplyReader::Parse(text);
    if (!reader)
    {
        reply.strError = "the reply is not JSON";
        return reply;
    }
    // A ReplyFormatError thrown while a record is read leaves both loops at once, and the records
    // after it are not looked at.
    try
    {
        for (std::size_t m = 0; m < reader->Count(); ++m)
        {
            const ReplyReader::Member member = reader->At(m);
            for (std::size_t r = 0; r < member.Count(); ++r)
            {
                const ReplyReader::Record record = member.At(r);
                // Counted before the section is known, so a record whose section matches no branch
                // below still counts, though its content is ignored.
                ++reply.m_iRecords;
                const std::string section = record.Section();
                if (section == "MODETYPE")
                {
                    reply.iModeType = record.Int("iModeType");
                }
                else if (section == "THISWEEK")
                {
                    reply.AddRow(reply.thisWeekRankList, record);
                }
                else if (section == "LASTWEEK")
                {
                    reply.AddRow(reply.lastWeekRankList, record);
                }
                else if (section == "FULLTIME")
                {
                    reply.AddRow(reply.allTimeRankList, record);
                }
                else if (section == "USERRANKDATA")
                {
                    // Replaces the whole structure, so if the section comes twice the later record
                    // wins, as it does for the mode.
                    reply.user = ReadUser(record);
                }
            }
        }
        // Reached only when no record threw.
        reply.bComplete = true;
    }
    catch (const ReplyFormatError& error)
    {
        reply.strError = error.what();
    }
    // Placed after the catch so that a reply broken off midway still reports its dropped rows and
    // cuts.
    reply.LogBounds();
    return reply;
}

void CRankingReply::AddRow(std::vector<stRankData>& list, const ReplyReader::Record& record)
{
    // The limit holds for each list by itself, while the dropped count is shared by all three.
    // Testing before ReadRow means a row past the limit is never read: it adds nothing to the cut
    // names, and a bad field in it cannot end the parse.
    if (list.size() >= kMaxRowsPerList)
    {
        ++m_iDroppedRows;
        return;
    }
    list.push_back(ReadRow(record, m_iCutNames));
}

void CRankingReply::LogBounds() const
{
    if (m_iDroppedRows == 0 && m_iCutNames == 0)
        return;
    pv::Log::Warning("ranking reply: " + std::to_string(m_iDroppedRows) + " rows past " +
                     std::to_string(kMaxRowsPerList) + " a list skipped, " + std::to_string(m_iCutNames) +
                     " names cut to " + std::to_string(NameBound::kMaxUnits) + " characters");
}
