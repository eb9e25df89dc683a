# The Windows console program: the core and platform/win32, cross-compiled with MinGW-w64 into
# ${CMAKE_BINARY_DIR}/win32/VORDAXIL.EXE. Like the DOS program it is built by explicit commands,
# not as a CMake target, so no compile option of the host build reaches it. Built only where
# x86_64-w64-mingw32-g++ is found; elsewhere the build goes on without it.
#
# Expects VORDAXIL_CORE_SOURCES (absolute paths). Also builds the Windows helpers of the Wine
# tests (tests/win32/*.cpp: CHILD.EXE, RUNCASE.EXE) into the same folder.

get_filename_component(VORDAXIL_WIN32_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
get_filename_component(VORDAXIL_ROOT ${VORDAXIL_WIN32_DIR}/../.. ABSOLUTE)

include(${VORDAXIL_ROOT}/tests/win32/wine.cmake)

find_program(VORDAXIL_MINGW_CXX NAMES x86_64-w64-mingw32-g++ DOC "MinGW-w64 g++ for the Windows program")
if(NOT VORDAXIL_MINGW_CXX OR NOT EXISTS "${VORDAXIL_MINGW_CXX}")
    message(STATUS "x86_64-w64-mingw32-g++ not found: the Windows program is not built")
    return()
endif()

set(VORDAXIL_WIN32_OUT ${CMAKE_BINARY_DIR}/win32)
set(VORDAXIL_WIN32_OBJECT_DIR ${VORDAXIL_WIN32_OUT}/objects)
file(MAKE_DIRECTORY ${VORDAXIL_WIN32_OBJECT_DIR})

set(VORDAXIL_WIN32_CXX_FLAGS
    -std=gnu++17 -O2 -fno-exceptions -fno-rtti -Wall -Wextra
    -DVORDAXIL_WIN32 -DUNICODE -D_UNICODE -I${VORDAXIL_ROOT})
set(VORDAXIL_WIN32_LINK_FLAGS -static -s)

file(GLOB VORDAXIL_WIN32_SOURCES CONFIGURE_DEPENDS ${VORDAXIL_WIN32_DIR}/*.cpp
     ${VORDAXIL_ROOT}/platform/hosted/*.cpp)

set(VORDAXIL_WIN32_OBJECTS)
foreach(source IN LISTS VORDAXIL_CORE_SOURCES VORDAXIL_WIN32_SOURCES)
    file(RELATIVE_PATH relative ${VORDAXIL_ROOT} ${source})
    string(REGEX REPLACE "[/\\.]" "_" stem ${relative})
    set(object ${VORDAXIL_WIN32_OBJECT_DIR}/${stem}.o)
    add_custom_command(
        OUTPUT ${object}
        COMMAND ${VORDAXIL_MINGW_CXX} ${VORDAXIL_WIN32_CXX_FLAGS} -MD -MF ${object}.d -c ${source} -o ${object}
        DEPENDS ${source}
        DEPFILE ${object}.d
        COMMENT "Win32: ${relative}"
        VERBATIM)
    list(APPEND VORDAXIL_WIN32_OBJECTS ${object})
endforeach()

set(VORDAXIL_WIN32_EXE ${VORDAXIL_WIN32_OUT}/VORDAXIL.EXE)
add_custom_command(
    OUTPUT ${VORDAXIL_WIN32_EXE}
    COMMAND ${VORDAXIL_MINGW_CXX} ${VORDAXIL_WIN32_LINK_FLAGS} -o ${VORDAXIL_WIN32_EXE} ${VORDAXIL_WIN32_OBJECTS} -lshell32
    DEPENDS ${VORDAXIL_WIN32_OBJECTS}
    COMMENT "Win32: linking VORDAXIL.EXE"
    VERBATIM)

# The test helpers: each one a single source.
set(VORDAXIL_WIN32_HELPERS)
foreach(helper IN ITEMS child runcase)
    string(TOUPPER ${helper} name)
    set(source ${VORDAXIL_ROOT}/tests/win32/${helper}.cpp)
    if(NOT EXISTS ${source})
        continue()
    endif()
    set(image ${VORDAXIL_WIN32_OUT}/${name}.EXE)
    add_custom_command(
        OUTPUT ${image}
        COMMAND ${VORDAXIL_MINGW_CXX} -std=gnu++17 -O2 -Wall -Wextra -DUNICODE -D_UNICODE
                ${VORDAXIL_WIN32_LINK_FLAGS} -o ${image} ${source} -lshell32
        DEPENDS ${source}
        COMMENT "Win32: ${name}.EXE"
        VERBATIM)
    list(APPEND VORDAXIL_WIN32_HELPERS ${image})
endforeach()

add_custom_target(vordaxil_win32_exe ALL DEPENDS ${VORDAXIL_WIN32_EXE} ${VORDAXIL_WIN32_HELPERS})
if(TARGET vordaxil_tests)
    add_dependencies(vordaxil_tests vordaxil_win32_exe)
endif()
include(${VORDAXIL_ROOT}/tests/win32/wine_harness.cmake)
