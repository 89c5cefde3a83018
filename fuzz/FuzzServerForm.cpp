// A request body through the account server's form parser: any bytes give a form or none, and a form's
// fields read back by name.
#include "server/http/Form.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::optional<pv::server::Form> form =
        pv::server::Form::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!form)
        return 0;
    for (const auto& [name, value] : form->Fields())
    {
        const std::string* found = form->Find(name);
        if (found == nullptr || *found != value)
            std::abort(); // names are unique, so each finds its own value
        (void)form->Integer(name, -1000000, 1000000);
    }
    return 0;
}
