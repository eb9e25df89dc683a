# The release packages, made by the target `release` (not part of ALL):
# - ${CMAKE_BINARY_DIR}/VORDAXIL.ZIP, for DOS, in the FreeDOS package layout:
#     APPINFO/VORDAXIL.LSM, BIN/VORDAXIL.EXE, DOC/VORDAXIL/VORDAXIL.TXT, SAMPLE.BAT and
#     LICENSE.TXT, SOURCE/VORDAXIL/SOURCES.ZIP (the tracked files, long names and all, as the
#     tree holds them);
# - ${CMAKE_BINARY_DIR}/VORDAXILW.ZIP, for Windows, with the Windows program, its own help text
#   VORDAXIL.TXT (from VORDAXILW.TXT.in) and the licence, when the Windows program's target exists.
# The version and the home page are the project's (CMakeLists.txt; the usage screen shows the same
# page); the help texts and the LSM are made from the templates beside this file at build time, so
# the date is the build's (UTC; SOURCE_DATE_EPOCH when set, for reproducible packages) unless
# VORDAXIL_RELEASE_DATE fixes it.

get_filename_component(VORDAXIL_RELEASE_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)

set(VORDAXIL_RELEASE_DATE "" CACHE STRING
    "Release date of the packages, YYYY-MM-DD; empty: the date of the build")
set(VORDAXIL_RELEASE_AUTHOR "The VORDAXIL developers" CACHE STRING "LSM Author")
set(VORDAXIL_RELEASE_MAINTAINER "The VORDAXIL developers" CACHE STRING "LSM Maintained-by")
set(VORDAXIL_WIN32_TARGET vordaxil_win32_exe CACHE STRING
    "Target that builds ${CMAKE_BINARY_DIR}/win32/VORDAXIL.EXE")

if(NOT VORDAXIL_RELEASE_DATE STREQUAL "" AND
   NOT VORDAXIL_RELEASE_DATE MATCHES "^[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9]$")
    message(FATAL_ERROR "VORDAXIL_RELEASE_DATE must read YYYY-MM-DD, not ${VORDAXIL_RELEASE_DATE}")
endif()

set(VORDAXIL_RELEASE_ZIP ${CMAKE_BINARY_DIR}/VORDAXIL.ZIP)
set(VORDAXIL_RELEASE_WIN_ZIP ${CMAKE_BINARY_DIR}/VORDAXILW.ZIP)

find_program(VORDAXIL_ZIP_PROGRAM NAMES zip DOC "Info-ZIP zip, for the release packages")
find_package(Git QUIET)

# The targets are added once the whole top folder has been read, so that the DOS and Windows
# programs' targets exist whichever order the top CMakeLists.txt includes them in.
function(vordaxil_add_release_targets)
    if(NOT TARGET vordaxil_exe)
        message(STATUS "release: no DOS program is built here, so there is no release target")
        return()
    endif()

    set(VORDAXIL_RELEASE_ARGS
        -DSOURCE_DIR=${CMAKE_SOURCE_DIR}
        -DTEMPLATE_DIR=${VORDAXIL_RELEASE_DIR}
        -DSTAGE_DIR=${CMAKE_BINARY_DIR}/release_stage
        -DZIP=${VORDAXIL_ZIP_PROGRAM}
        -DGIT=${GIT_EXECUTABLE}
        -DDOS_EXE=${VORDAXIL_EXE}
        -DDOS_ZIP=${VORDAXIL_RELEASE_ZIP}
        -DWIN_ZIP=${VORDAXIL_RELEASE_WIN_ZIP}
        -DVORDAXIL_VERSION=${PROJECT_VERSION}
        -DVORDAXIL_RELEASE_DATE=${VORDAXIL_RELEASE_DATE}
        -DVORDAXIL_HOME_PAGE=${PROJECT_HOMEPAGE_URL}
        -DVORDAXIL_RELEASE_AUTHOR=${VORDAXIL_RELEASE_AUTHOR}
        -DVORDAXIL_RELEASE_MAINTAINER=${VORDAXIL_RELEASE_MAINTAINER})
    set(VORDAXIL_RELEASE_DEPENDS vordaxil_exe)

    if(TARGET ${VORDAXIL_WIN32_TARGET})
        if(NOT VORDAXIL_WIN32_EXE)
            set(VORDAXIL_WIN32_EXE ${CMAKE_BINARY_DIR}/win32/VORDAXIL.EXE)
        endif()
        list(APPEND VORDAXIL_RELEASE_ARGS -DWIN_EXE=${VORDAXIL_WIN32_EXE})
        list(APPEND VORDAXIL_RELEASE_DEPENDS ${VORDAXIL_WIN32_TARGET})
    else()
        message(STATUS "release: no Windows program (${VORDAXIL_WIN32_TARGET}): no VORDAXILW.ZIP")
    endif()

    # Made anew on every build: the packages depend on every tracked file and on the date.
    add_custom_target(release
        COMMAND ${CMAKE_COMMAND} ${VORDAXIL_RELEASE_ARGS} -P ${VORDAXIL_RELEASE_DIR}/make_release.cmake
        COMMENT "Release packages"
        VERBATIM)
    add_dependencies(release ${VORDAXIL_RELEASE_DEPENDS})
endfunction()
cmake_language(DEFER CALL vordaxil_add_release_targets)
