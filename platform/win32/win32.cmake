# The Windows console program: the core and platform/win32, cross-compiled with MinGW-w64 into
# ${CMAKE_BINARY_DIR}/win32/VORDAXIL.EXE. Like the DOS program it is compiled by
# platform/cross_compile.cmake, so no compile option of the host build reaches it. Built only where
# x86_64-w64-mingw32-g++ is found; elsewhere the build goes on without it.
#
# Expects VORDAXIL_CORE_SOURCES (absolute paths) and VORDAXIL_CORE_DEFINE_OPTIONS. Also builds the Windows helpers of the Wine
# tests (tests/win32/child.cpp and runcase.cpp: CHILD.EXE, RUNCASE.EXE) into the same folder;
# the Wine tests themselves are assembled in tests/tests.cmake.

get_filename_component(VORDAXIL_WIN32_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
get_filename_component(VORDAXIL_ROOT ${VORDAXIL_WIN32_DIR}/../.. ABSOLUTE)

# Where the Windows programs go; the Wine tests look there whether or not they are built.
set(VORDAXIL_WIN32_OUT ${CMAKE_BINARY_DIR}/win32)

find_program(VORDAXIL_MINGW_CXX NAMES x86_64-w64-mingw32-g++ DOC "MinGW-w64 g++ for the Windows program")
if(NOT VORDAXIL_MINGW_CXX OR NOT EXISTS "${VORDAXIL_MINGW_CXX}")
    message(STATUS "x86_64-w64-mingw32-g++ not found: the Windows program is not built")
    return()
endif()

set(VORDAXIL_WIN32_OBJECT_DIR ${VORDAXIL_WIN32_OUT}/objects)

set(VORDAXIL_WIN32_CXX_FLAGS
    -std=gnu++17 -O2 -fno-exceptions -fno-rtti -Wall -Wextra
    -DVORDAXIL_WIN32 -DUNICODE -D_UNICODE ${VORDAXIL_CORE_DEFINE_OPTIONS} -I${VORDAXIL_ROOT})
set(VORDAXIL_WIN32_LINK_FLAGS -static -s)

file(GLOB VORDAXIL_WIN32_SOURCES CONFIGURE_DEPENDS ${VORDAXIL_WIN32_DIR}/*.cpp
     ${VORDAXIL_ROOT}/platform/hosted/*.cpp)

include(${VORDAXIL_ROOT}/platform/cross_compile.cmake)
vordaxil_cross_compile(VORDAXIL_WIN32_OBJECTS
    COMPILER ${VORDAXIL_MINGW_CXX} OBJECT_DIR ${VORDAXIL_WIN32_OBJECT_DIR} LABEL Win32
    CXX_FLAGS ${VORDAXIL_WIN32_CXX_FLAGS}
    SOURCES ${VORDAXIL_CORE_SOURCES} ${VORDAXIL_WIN32_SOURCES})

# The application manifest (VORDAXIL.EXE.manifest: long paths, Windows 10 and later) goes into
# the EXE as its resource 1 of type 24, where Windows reads it at the start, through windres
# of MinGW-w64. (The .rc is written at configure time, copied only when it changes.)
find_program(VORDAXIL_MINGW_WINDRES NAMES x86_64-w64-mingw32-windres DOC "MinGW-w64 windres for the manifest")
if(NOT VORDAXIL_MINGW_WINDRES OR NOT EXISTS "${VORDAXIL_MINGW_WINDRES}")
    message(STATUS "x86_64-w64-mingw32-windres not found: the Windows program is not built")
    return()
endif()
set(VORDAXIL_WIN32_MANIFEST ${VORDAXIL_WIN32_DIR}/VORDAXIL.EXE.manifest)
set(VORDAXIL_WIN32_RESOURCE_SCRIPT ${VORDAXIL_WIN32_OBJECT_DIR}/manifest.rc)
set(VORDAXIL_WIN32_RESOURCES ${VORDAXIL_WIN32_OBJECT_DIR}/manifest.res.o)
file(MAKE_DIRECTORY ${VORDAXIL_WIN32_OBJECT_DIR})
file(WRITE ${VORDAXIL_WIN32_RESOURCE_SCRIPT}.in "1 24 \"${VORDAXIL_WIN32_MANIFEST}\"\n")
configure_file(${VORDAXIL_WIN32_RESOURCE_SCRIPT}.in ${VORDAXIL_WIN32_RESOURCE_SCRIPT} COPYONLY)
add_custom_command(
    OUTPUT ${VORDAXIL_WIN32_RESOURCES}
    COMMAND ${VORDAXIL_MINGW_WINDRES} -O coff -i ${VORDAXIL_WIN32_RESOURCE_SCRIPT} -o ${VORDAXIL_WIN32_RESOURCES}
    DEPENDS ${VORDAXIL_WIN32_RESOURCE_SCRIPT} ${VORDAXIL_WIN32_MANIFEST}
    COMMENT "Win32: the manifest"
    VERBATIM)

set(VORDAXIL_WIN32_EXE ${VORDAXIL_WIN32_OUT}/VORDAXIL.EXE)
add_custom_command(
    OUTPUT ${VORDAXIL_WIN32_EXE}
    COMMAND ${VORDAXIL_MINGW_CXX} ${VORDAXIL_WIN32_LINK_FLAGS} -o ${VORDAXIL_WIN32_EXE} ${VORDAXIL_WIN32_OBJECTS}
            ${VORDAXIL_WIN32_RESOURCES} -lshell32
    DEPENDS ${VORDAXIL_WIN32_OBJECTS} ${VORDAXIL_WIN32_RESOURCES}
    COMMENT "Win32: linking VORDAXIL.EXE"
    VERBATIM)

# The test helpers: each one a single source.
set(VORDAXIL_WIN32_HELPERS)
foreach(helper IN ITEMS child runcase)
    string(TOUPPER ${helper} name)
    set(source ${VORDAXIL_ROOT}/tests/win32/${helper}.cpp)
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
