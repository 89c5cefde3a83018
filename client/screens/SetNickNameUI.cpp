/*
 * Lets a player choose a nickname and carries it to the account server. Init must come first,
 * since it loads the forbidden names that IsValidName consults and finds the warning and the send
 * button that checkInput toggles. Send posts the field's text, and the reply comes back through
 * HandleReply to ResponseNickname. A refusal leaves the popup open for another try; acceptance
 * sets m_bDone, which blocks later sends and replies, stores the name in CDefine::strName and
 * closes the popup.
 */
#include "client/screens/SetNickNameUI.h"

#include "client/core/CDefine.h"
#include "client/core/CSingleton.h"
#include "client/core/CSingletonScene.h"
#include "client/online/AccountSecret.h"
#include "client/online/CWebManager.h"
#include "client/online/ReplyReader.h"
#include "client/screens/MenuController.h"
#include "client/screens/ScreenKit.h"
#include "client/tables/CTableForbiddenNames.h"
#include "client/tables/UnicodeText.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/UITextInput.h"

#include <algorithm>

namespace
{
/// U+0021 to U+002B, the vertical bar and the backslash: what the name filter takes out.
bool IsFiltered(char32_t c)
{
    // Space, U+0020, lies just below the range, so it is kept.
    return (c >= 0x21 && c <= 0x2B) || c == U'|' || c == U'\\';
}

/// C0 and C1 control characters and DEL, which the account server refuses in a name.
bool IsControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c < 0xA0);
}

std::vector<char32_t> CodePoints(std::string_view text)
{
    std::vector<char32_t> points;
    for (std::size_t pos = 0; pos < text.size();)
        points.push_back(UnicodeText::DecodeUtf8(text, pos));
    return points;
}

void HandleReply(const pv::Ref<SetNickNameUI>& popup, const std::string& data)
{
    // A reply for a popup that is gone changes nothing: the next start fetches the name from the server.
    if (SetNickNameUI* ui = popup.Get())
        ui->ResponseNickname(data);
}
} // namespace

std::string SetNickNameUI::RemoveFiltered(std::string_view name)
{
    std::string kept;
    for (const char32_t c : CodePoints(name))
        if (!IsFiltered(c))
            UnicodeText::AppendUtf8(kept, c);
    return kept;
}

bool SetNickNameUI::IsValidName(std::string_view name)
{
    const std::string filtered = RemoveFiltered(name);
    // Filtering serves as a test here: a name that would lose even one character is refused, not
    // silently shortened.
    if (filtered.empty() || filtered != name)
        return false;
    const std::vector<char32_t> points = CodePoints(name);
    if (std::any_of(points.begin(), points.end(), [](char32_t c) { return IsControl(c) || c == 0xFFFD; }))
        return false;
    // A character outside the basic plane takes two UTF-16 units, so a single emoji of that kind
    // already reaches the minimum of 2, and eight of them fill the maximum of 16.
    const auto length = static_cast<int>(UnicodeText::ToUtf16(name).size());
    if (length < kMinLength || length > kMaxLength)
        return false;
    std::string found;
    const Table::CTableForbiddenNames& table = CSingleton<Table::CTableForbiddenNames>::Instance();
    return table.CheckForibbdenNames(std::string(name), found) != Table::CTableForbiddenNames::kForbidden;
}

std::string_view SetNickNameUI::ResultText(std::int32_t iResultCode)
{
    switch (iResultCode)
    {
    case 1:
        return "accepted";
    case 2:
        return "holds a forbidden word";
    case 3:
        return "not a valid name";
    case 4:
        return "taken by another player";
    case 5:
        return "the account has a name already";
    case 6:
        return "the account is blocked";
    default:
        return "refused";
    }
}

void SetNickNameUI::Init(GameCore::MenuController& parent)
{
    GetTransform().SetLocalScale({1.0f, 1.0f, 1.0f});
    m_menuConstroller = pv::Ref<GameCore::MenuController>(&parent);
    CSingleton<Table::CTableForbiddenNames>::Instance().LoadFromFile();
    invalidAlramObj = ScreenKit::FindIn(GetObject(), "alramText");
    sendButtonObj = ScreenKit::FindIn(GetObject(), "Send Button");
    // Both objects start hidden: an untouched field shows no warning, and the send button stays
    // away until checkInput has seen a valid name.
    if (pv::SceneObject* warning = invalidAlramObj.Get())
        warning->SetActive(false);
    if (pv::SceneObject* send = sendButtonObj.Get())
        send->SetActive(false);
}

void SetNickNameUI::checkInput()
{
    const pv::UITextInput* input = NameChanged.Get();
    // A missing field counts as an invalid name. The warning and the button then get opposite
    // states from this one value.
    const bool valid = input != nullptr && IsValidName(input->GetText());
    if (pv::SceneObject* warning = invalidAlramObj.Get())
        warning->SetActive(!valid);
    if (pv::SceneObject* send = sendButtonObj.Get())
        send->SetActive(valid);
}

void SetNickNameUI::Send()
{
    const pv::UITextInput* input = NameChanged.Get();
    CWebManager* web = CSingletonScene<CWebManager>::newInstance();
    if (input == nullptr || web == nullptr || m_bDone)
        return;
    WebForm form;
    form.AddField("cmd", "nickname")
        .AddField("userseq", CDefine::lUserSeq)
        .AddField("nick", input->GetText());
    AccountSecret::AddTo(form);
    // The callback holds a Ref, not a bare this, because the popup can be destroyed while the
    // request is under way; HandleReply then finds null.
    web->StartSend(
        CDefine::ACCOUNT_URL, std::move(form),
        [popup = pv::Ref<SetNickNameUI>(this)](const std::string& data) { HandleReply(popup, data); }, false,
        kProcessNum, 0.0f);
}

void SetNickNameUI::ResponseNickname(const std::string& data)
{
    if (m_bDone)
        return;
    const std::optional<ReplyReader> reply = ReplyReader::Parse(data);
    if (!reply)
    {
        pv::Log::Warning("nickname reply is not JSON; ignored");
        return;
    }
    std::optional<std::int32_t> result;
    // The code may sit in any record of any member; when several carry one, the last one read
    // wins.
    for (std::size_t m = 0; m < reply->Count(); ++m)
    {
        const ReplyReader::Member member = reply->At(m);
        for (std::size_t r = 0; r < member.Count(); ++r)
        {
            const ReplyReader::Record record = member.At(r);
            if (record.Has("iResultCode"))
                result = record.Int("iResultCode");
        }
    }
    // An empty optional also differs from 1, so a reply without a code is treated as refused and
    // logged as 0.
    if (result != 1)
    {
        pv::Log::Info("nickname refused: " + std::string(ResultText(result.value_or(0))) + " (" +
                      std::to_string(result.value_or(0)) + ")");
        return;
    }
    // Set before Close, so that a second reply arriving while the object still exists returns at
    // the top.
    m_bDone = true;
    if (const pv::UITextInput* input = NameChanged.Get())
        CDefine::strName = input->GetText();
    Close();
}

void SetNickNameUI::Close()
{
    // The lobby is called before this object is destroyed; without a lobby the popup still goes
    // away.
    if (GameCore::MenuController* lobby = m_menuConstroller.Get())
        lobby->RankingButton(std::nullopt);
    GetObject().Destroy();
}
