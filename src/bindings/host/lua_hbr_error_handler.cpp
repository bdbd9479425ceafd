#include "bindings/host/lua_hbr_error_handler.h"

#include "bindings/core/type.h"
#include "host/error_handler.h"

namespace hbr::bindings {
namespace {

/// The scripts send reports through the instance; the report itself needs none of its state.
void SetErrorMsg(ErrorHandler&, const std::string& msg) {
    ErrorHandler::SetErrorMsg(msg);
}

}  // namespace

void Lua_hbr_ErrorHandler::reg(lua_State* L) {
    Type<ErrorHandler>(L, "hbr.ErrorHandler")
        .Method<&SetErrorMsg>("SetErrorMsg")
        .ReadOnly<&ErrorHandler::isBgClicked>("isBgClicked")
        .StaticProperty<&ErrorHandler::Inst>("Inst")
        .Finish<kiln::Behaviour>();
}

}  // namespace hbr::bindings
