# Every outside library as a target named ext::<name>. All come from the packages in packages.txt.

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)

function(hbr_package name)
    pkg_check_modules(${name} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${ARGN})
    add_library(ext::${name} ALIAS PkgConfig::${name})
endfunction()

# For libraries without a usable .pc file.
function(hbr_plain_package name)
    cmake_parse_arguments(arg "" "" "INCLUDE;LINK" ${ARGN})
    add_library(ext::${name} INTERFACE IMPORTED GLOBAL)
    target_include_directories(ext::${name} INTERFACE ${arg_INCLUDE})
    target_link_libraries(ext::${name} INTERFACE ${arg_LINK})
endfunction()

hbr_package(amr opencore-amrnb)
hbr_package(benchmark benchmark)
hbr_package(bullet bullet)
hbr_package(crypto libcrypto)
hbr_package(curl libcurl)
hbr_package(fmt fmt)
hbr_package(freetype freetype2)
hbr_package(gles glesv2 egl)
hbr_package(gtest gmock gtest)
hbr_package(httplib cpp-httplib)
hbr_package(imgui imgui)
hbr_package(jpeg libjpeg)
hbr_package(lzma liblzma)
hbr_package(pcre2 libpcre2-8)
hbr_package(sdl sdl2)
hbr_package(stb stb)
hbr_package(zip libzip)
hbr_package(zlib zlib)
hbr_package(zstd libzstd)

# Header-only.
hbr_package(cli11 CLI11)
hbr_package(glm glm)
hbr_package(json nlohmann_json)
hbr_plain_package(utfcpp INCLUDE /usr/include/utf8cpp)

# Lua in its C++ build, whose errors run destructors, linked in whole with the two Debian modules: a call
# from a binding into the VM is then a plain call, not one through the shared library's jump table. (The
# modules' .pc files would pull in the C build.)
find_library(lua_library NAMES liblua5.3-c++.a REQUIRED)
find_library(lpeg_library NAMES liblua5.3-lpeg.a REQUIRED)
find_library(socket_library NAMES liblua5.3-socket.a REQUIRED)
hbr_plain_package(lua INCLUDE /usr/include/lua5.3 LINK ${lua_library} m ${CMAKE_DL_LIBS})
hbr_plain_package(lua_modules LINK ${lpeg_library} ${socket_library} ${lua_library})
hbr_plain_package(recast INCLUDE /usr/include/recastnavigation LINK Recast Detour)
hbr_plain_package(simdjson LINK simdjson)
hbr_plain_package(tinygltf LINK tinygltf)
