// QNText.Tokenizer.Tokenize(text, t): writes kind and value of each token into t from position 1 and
// returns twice the token count; -1, with t untouched, for an empty text or one the tokenizer rejects
// (which is logged).

#include <vector>

#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/ui/registrations.h"
#include "ui/text/tokenizer.h"

namespace hbr::bindings {
namespace {

using QNText::Token;
using QNText::Tokenizer;

int Tokenize(lua_State* L) {
    return Guarded(L, [&] {
        std::vector<Token> tokens;
        bool made = false;
        try {
            // A number is tokenized as its text, as every text argument reads.
            const std::string_view text = Value<std::string_view>::Read(L, 1);
            made = !text.empty() && Tokenizer::Tokenize(text, tokens);
        } catch (const QNText::TokenizeError& error) {
            LuaAux::pluaL_error(L, std::string_view(error.what()));
        }
        if (!made) {
            lua_pushinteger(L, -1);
            return 1;
        }
        // Every write goes to the value on top of the stack.
        DrainTable table = DrainTable::Top(L, "Tokenize");
        if (!table) return 0;
        for (const Token& token : tokens) {
            table.Add(token.kind);
            table.Add(token.value);
        }
        lua_pushinteger(L, table.Written());
        return 1;
    });
}

}  // namespace

void Lua_QNText_Tokenizer::reg(lua_State* L) {
    Type<Tokenizer>(L, "QNText.Tokenizer").Raw("Tokenize", &Tokenize, false).Finish();
}

}  // namespace hbr::bindings
