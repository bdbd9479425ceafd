# One folder, one target: a folder's sources are whatever lies in it.

# hbr_add_folders(<parent> [ONLY <names>...]): adds each folder of <parent> that has a CMakeLists.txt.
function(hbr_add_folders parent)
    cmake_parse_arguments(arg "" "" "ONLY" ${ARGN})
    if(NOT arg_ONLY)
        set(arg_ONLY *)
    endif()
    foreach(name ${arg_ONLY})
        file(GLOB lists CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${parent}/${name}/CMakeLists.txt)
        foreach(list ${lists})
            cmake_path(GET list PARENT_PATH folder)
            add_subdirectory(${folder})
        endforeach()
    endforeach()
endfunction()

# hbr_library(<name> [PUBLIC <libraries>...] [PRIVATE <libraries>...] [EXCLUDE <regex>])
# A static library of every source in and below this folder, apart from main.cpp and what EXCLUDE matches.
function(hbr_library name)
    cmake_parse_arguments(arg "" "EXCLUDE" "PUBLIC;PRIVATE" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *.cpp)
    list(REMOVE_ITEM sources main.cpp)
    if(arg_EXCLUDE)
        list(FILTER sources EXCLUDE REGEX ${arg_EXCLUDE})
    endif()
    add_library(${name} STATIC ${sources})
    target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${arg_PUBLIC} PRIVATE ${arg_PRIVATE})
endfunction()

# hbr_tests(<name> <libraries>...): the test program <name>_tests, from every source in and below this folder.
function(hbr_tests name)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    add_executable(${name}_tests ${sources})
    set_target_properties(${name}_tests PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/tests)
    target_link_libraries(${name}_tests PRIVATE test_support ${ARGN})
    gtest_discover_tests(${name}_tests TEST_PREFIX ${name}. DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
                         PROPERTIES TIMEOUT 600)
endfunction()
