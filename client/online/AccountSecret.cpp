/*
 * Carries the account secret from a login reply into the settings store and from there into
 * outgoing forms. Both take methods put a candidate through the same check before it is stored.
 * Get reads the store anew on each call, so a form built after a login carries whatever was stored
 * last.
 */
#include "client/online/AccountSecret.h"

#include "client/core/CDefine.h"
#include "engine/core/Log.h"

#include <algorithm>

bool AccountSecret::IsWellFormed(std::string_view secret)
{
    // Only the bytes 0x21 to 0x7E pass, so one space, control character or non-ASCII byte rejects
    // the whole secret.
    return !secret.empty() && secret.size() <= kMaxLength &&
           std::all_of(secret.begin(), secret.end(), [](unsigned char c) { return c > 0x20 && c < 0x7F; });
}

bool AccountSecret::TakeFromAccountRecord(const ReplyReader::Record& record)
{
    if (record.Section() != "ACCOUNT" || record.Text("iResultCode") != "1" ||
        record.Text("bUserBlock") == "1" || !record.Has(kReplyField))
    {
        return false;
    }
    const std::string secret = record.Text(kReplyField);
    if (!IsWellFormed(secret))
    {
        pv::Log::Error("AccountSecret: the login reply carries a malformed secret (" +
                       std::to_string(secret.size()) + " bytes); it is not kept");
        return false;
    }
    CDefine::SetSettingText(CDefine::KEY_ACCOUNT_SECRET, secret);
    return true;
}

bool AccountSecret::TakeFromLoginReply(const std::string& replyText)
{
    const auto reply = ReplyReader::Parse(replyText);
    if (!reply)
    {
        return false;
    }
    bool taken = false;
    for (std::size_t member = 0; member < reply->Count(); ++member)
    {
        const ReplyReader::Member records = reply->At(member);
        for (std::size_t index = 0; index < records.Count(); ++index)
        {
            // The call stands before || so that it runs for every record; with `taken` first,
            // short-circuiting would skip the records after a success.
            taken = TakeFromAccountRecord(records.At(index)) || taken;
        }
    }
    return taken;
}

std::string AccountSecret::Get()
{
    return CDefine::GetSettingText(CDefine::KEY_ACCOUNT_SECRET);
}

WebForm& AccountSecret::AddTo(WebForm& form)
{
    const std::string secret = Get();
    if (!secret.empty())
    {
        form.AddField(kFormField, secret);
    }
    return form;
}
