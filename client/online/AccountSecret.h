#pragma once
// The account secret: the account server issues a fresh one with every login reply, the game keeps it in the
// settings store ("r_strSecret") and sends it as one more form field ("secret") with every command that acts
// for the account (userinfo, nickname, inputrank, logger2); the server refuses such a command without it.
// The secret is never written to the log.

#include "client/online/ReplyReader.h"
#include "client/online/WebForm.h"

#include <string>
#include <string_view>

class AccountSecret
{
public:
    /// Form field that carries the secret in every command acting for an account.
    static constexpr const char* kFormField = "secret";
    /// Field of the login reply's "ACCOUNT" record that carries the secret.
    static constexpr const char* kReplyField = "strSecret";
    /// Longest secret kept; a longer one is a faulty reply.
    static constexpr std::size_t kMaxLength = 256;

    /// Keeps the secret of one "ACCOUNT" record of a login reply in the settings store, when the record
    /// reports success (result 1) for an account that is not blocked, as the login reply's handler stores
    /// nothing else. False (nothing kept) for any other record, one without a secret, or a malformed secret
    /// (logged without its value).
    static bool TakeFromAccountRecord(const ReplyReader::Record& record);
    /// The same over a whole login reply text: every "ACCOUNT" record in order, the last secret kept wins.
    static bool TakeFromLoginReply(const std::string& replyText);

    /// The secret kept in the settings store ("" when none).
    static std::string Get();
    /// Whether a secret is kept. Without one the account's commands are refused, so the game must log in
    /// again (also when an account number was stored before secrets existed).
    static bool Has() { return !Get().empty(); }
    /// Adds the kept secret to a form as the field "secret" (nothing when none is kept); returns the form.
    static WebForm& AddTo(WebForm& form);

private:
    static bool IsWellFormed(std::string_view secret);
};
