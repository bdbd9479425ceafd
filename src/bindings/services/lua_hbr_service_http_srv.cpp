// HTTP for the scripts. A starter returns the request's number at once; the request runs as a routine on
// the stage manager, and its records (progress, then one success or error) are collected on a later
// frame with GetEvents, three slots a record: number, type and payload.

#include <optional>
#include <string>
#include <vector>

#include "bindings/core/drain.h"
#include "bindings/core/type.h"
#include "bindings/services/registrations.h"
#include "services/http/http_srv.h"

namespace hbr::bindings {
namespace {

using Service::HttpSrv;

/// The text array at `index`: items 1 to its raw length as texts (anything but a string or a number is
/// an empty entry); nil is an empty array. Any other value is refused: reported, and none.
std::optional<std::vector<std::string>> TextArray(lua_State* L, int index) {
    if (lua_isnoneornil(L, index)) return std::vector<std::string>();
    if (!lua_istable(L, index)) {
        LuaAux::pluaL_error(L, "arg {} is not a text array but {}", index,
                            LuaTypeConstantName(lua_type(L, index)));
        return std::nullopt;
    }
    return Value<std::vector<std::string>>::Read(L, index);
}

int http_get_s(lua_State* L) {
    return Guarded(L, [&] { return Push(L, HttpSrv::http_get(Value<std::string>::Read(L, 1))); });
}

/// A starter of a url and a text array (headers or form fields).
template <int (*Start)(std::string, std::vector<std::string>)>
int StartWithArray(lua_State* L) {
    return Guarded(L, [&] {
        std::string url = Value<std::string>::Read(L, 1);
        auto pairs = TextArray(L, 2);
        if (!pairs) return 0;
        return Push(L, Start(std::move(url), std::move(*pairs)));
    });
}

int http_get_with_header_s(lua_State* L) {
    return StartWithArray<&HttpSrv::http_get_with_header>(L);
}
int http_post_s(lua_State* L) {
    return StartWithArray<&HttpSrv::http_post>(L);
}

int http_post_bytes_s(lua_State* L) {
    return Guarded(L, [&] {
        std::string url = Value<std::string>::Read(L, 1);
        std::string body = Value<std::string>::Read(L, 2);
        auto headers = TextArray(L, 3);
        if (!headers) return 0;
        return Push(L, HttpSrv::http_post_bytes(std::move(url), std::move(body), std::move(*headers)));
    });
}

int http_post_xuanxuan_s(lua_State* L) {
    return Guarded(L, [&] {
        std::string url = Value<std::string>::Read(L, 1);
        auto parameters = TextArray(L, 2);
        if (parameters) HttpSrv::http_post_to_xuanxuan(std::move(url), std::move(*parameters));
        return 0;
    });
}

/// Number, type and payload per record: the byte count of a progress record, else the body or the
/// error text, byte for byte.
int http_get_event_s(lua_State* L) {
    return Guarded(L, [&] {
        std::vector<HttpSrv::HttpEvent>& events = HttpSrv::events();
        if (events.empty()) return 0;
        DrainTable table = DrainTable::Top(L, "GetEvents");
        if (!table) return 0;
        EachRecord(events, [&](const HttpSrv::HttpEvent& event) {
            table.Add(event.session);
            table.Add(event.type);
            if (event.type == HttpSrv::HttpEventType::Progress)
                table.Add(event.data1);
            else
                table.Add(event.data2);
        });
        lua_pushinteger(L, table.Written());
        events.clear();
        return 1;
    });
}

}  // namespace

void Lua_hbr_Service_HttpSrv::reg(lua_State* L) {
    Type<HttpSrv>(L, "hbr.Service.HttpSrv")
        .Raw("Get", &http_get_s, false)
        .Raw("GetWithHeader", &http_get_with_header_s, false)
        .Raw("Post", &http_post_s, false)
        .Raw("PostBytes", &http_post_bytes_s, false)
        .Raw("PostToXuanxuan", &http_post_xuanxuan_s, false)
        .Raw("GetEvents", &http_get_event_s, false)
        .Finish();
}

}  // namespace hbr::bindings
