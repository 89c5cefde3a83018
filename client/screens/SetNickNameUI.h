#pragma once
// The nickname popup: a player without a nickname types one, sees at once whether it may be used, and sends
// it to the account server with "nickname". On success the name is taken for the running game and the
// ranking popup opens again.

#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/FontFace.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace GameCore
{
class MenuController;
}

namespace pv
{
class SceneObject;
class UILabel;
class UITextInput;
} // namespace pv

class SetNickNameUI : public pv::Component
{
public:
    /// Process number of "nickname" (not retried on failure).
    static constexpr std::int32_t kProcessNum = 32002;
    /// Length of a name in UTF-16 units.
    static constexpr int kMinLength = 2;
    static constexpr int kMaxLength = 16;

    pv::Ref<GameCore::MenuController> m_menuConstroller;
    pv::Ref<pv::UITextInput> NameChanged;
    pv::Ref<pv::SceneObject> invalidAlramObj; ///< "alramText"
    pv::Ref<pv::SceneObject> sendButtonObj;   ///< "Send Button"
    pv::Ref<pv::UILabel> titleText, closeText, sendText, placeholderText, nameEditText, alramText;
    pv::FontFace krFont = pv::FontFace::Korean, jpFont = pv::FontFace::Japanese, thFont = pv::FontFace::Thai;

    /// Set-up after creation.
    void Init(GameCore::MenuController& parent);
    /// Checks the typed name; bound to the input field's change event.
    void checkInput();
    /// Sends the typed name; bound to the send button.
    void Send();
    /// Reply handler of "nickname".
    void ResponseNickname(const std::string& data);
    /// Reopens the ranking popup and destroys this popup; bound to the close button.
    void Close();

    /// True for a name the popup lets the player send: 2 to 16 UTF-16 units, none of the filtered characters
    /// (U+0021 to U+002B, '|', '\') or control characters, and no forbidden word.
    static bool IsValidName(std::string_view name);
    /// The name without the characters the filter takes out.
    static std::string RemoveFiltered(std::string_view name);
    /// What a result code of "nickname" means, for the debug log.
    static std::string_view ResultText(std::int32_t iResultCode);

    bool IsDone() const { return m_bDone; }

private:
    bool m_bDone = false; // a success was handled: later replies change nothing
};
