# Makes the release packages; run by the target `release` (release.cmake passes every value).
#   cmake -DSOURCE_DIR=... -DTEMPLATE_DIR=... -DSTAGE_DIR=... -DZIP=... [-DGIT=...]
#         -DDOS_EXE=... -DDOS_ZIP=... -DWIN_ZIP=... [-DWIN_EXE=...]
#         -DVORDAXIL_VERSION=... [-DVORDAXIL_RELEASE_DATE=YYYY-MM-DD] -DVORDAXIL_HOME_PAGE=...
#         -DVORDAXIL_RELEASE_AUTHOR=... -DVORDAXIL_RELEASE_MAINTAINER=... -P make_release.cmake

if(NOT ZIP)
    message(FATAL_ERROR "release: the Debian package zip is needed (tools/install-deps.sh)")
endif()

# An empty release date is the build's: today in UTC, or SOURCE_DATE_EPOCH's day when set.
if(NOT VORDAXIL_RELEASE_DATE)
    string(TIMESTAMP VORDAXIL_RELEASE_DATE "%Y-%m-%d" UTC)
endif()

# Zips the folder's contents (names as they are below it) into the archive, anew.
function(zip_folder folder archive)
    set(partial ${archive}.partial)
    file(REMOVE ${partial})
    execute_process(COMMAND ${ZIP} -X -r -q ${partial} .
                    WORKING_DIRECTORY ${folder} RESULT_VARIABLE failed)
    if(failed)
        message(FATAL_ERROR "release: zip failed for ${archive}")
    endif()
    file(RENAME ${partial} ${archive})
endfunction()

# The tracked files; outside a git checkout, every file but the build folders and .git.
function(list_sources out)
    set(files)
    if(GIT)
        execute_process(COMMAND ${GIT} -c core.quotePath=false ls-files
                        WORKING_DIRECTORY ${SOURCE_DIR}
                        RESULT_VARIABLE failed OUTPUT_VARIABLE listing ERROR_QUIET)
        if(NOT failed)
            string(REGEX REPLACE "\n$" "" listing "${listing}")
            string(REPLACE "\n" ";" files "${listing}")
        endif()
    endif()
    if(NOT files)
        file(GLOB_RECURSE files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*)
        list(FILTER files EXCLUDE REGEX "^(build[^/]*|\\.git)/")
    endif()
    set(present)
    foreach(file IN LISTS files)
        if(EXISTS ${SOURCE_DIR}/${file} AND NOT IS_DIRECTORY ${SOURCE_DIR}/${file})
            list(APPEND present ${file})
        endif()
    endforeach()
    list(SORT present)
    set(${out} ${present} PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE ${STAGE_DIR})
set(dos ${STAGE_DIR}/dos)
file(MAKE_DIRECTORY ${dos}/APPINFO ${dos}/BIN ${dos}/DOC/VORDAXIL ${dos}/SOURCE/VORDAXIL)

configure_file(${TEMPLATE_DIR}/VORDAXIL.LSM.in ${dos}/APPINFO/VORDAXIL.LSM @ONLY NEWLINE_STYLE CRLF)
configure_file(${TEMPLATE_DIR}/VORDAXIL.TXT.in ${dos}/DOC/VORDAXIL/VORDAXIL.TXT @ONLY
               NEWLINE_STYLE CRLF)
configure_file(${DOS_EXE} ${dos}/BIN/VORDAXIL.EXE COPYONLY)
configure_file(${SOURCE_DIR}/examples/SAMPLE.BAT ${dos}/DOC/VORDAXIL/SAMPLE.BAT COPYONLY)
# The licence as a DOS text file: CR LF line ends, an 8.3 name.
configure_file(${SOURCE_DIR}/LICENSE ${dos}/DOC/VORDAXIL/LICENSE.TXT @ONLY NEWLINE_STYLE CRLF)

list_sources(sources)
string(REPLACE ";" "\n" source_list "${sources}")
file(WRITE ${STAGE_DIR}/sources.lst "${source_list}\n")
execute_process(COMMAND ${ZIP} -X -q ${dos}/SOURCE/VORDAXIL/SOURCES.ZIP -@
                WORKING_DIRECTORY ${SOURCE_DIR} INPUT_FILE ${STAGE_DIR}/sources.lst
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "release: zip failed for SOURCES.ZIP")
endif()

zip_folder(${dos} ${DOS_ZIP})
message(STATUS "release: ${DOS_ZIP} (version ${VORDAXIL_VERSION}, ${VORDAXIL_RELEASE_DATE})")

if(WIN_EXE)
    set(win ${STAGE_DIR}/win32)
    file(MAKE_DIRECTORY ${win})
    configure_file(${WIN_EXE} ${win}/VORDAXIL.EXE COPYONLY)
    # The Windows program's own help text: what holds for it, nothing that holds for DOS alone.
    configure_file(${TEMPLATE_DIR}/VORDAXILW.TXT.in ${win}/VORDAXIL.TXT @ONLY NEWLINE_STYLE CRLF)
    configure_file(${dos}/DOC/VORDAXIL/LICENSE.TXT ${win}/LICENSE.TXT COPYONLY)
    zip_folder(${win} ${WIN_ZIP})
    message(STATUS "release: ${WIN_ZIP}")
else()
    file(REMOVE ${WIN_ZIP})
    message(STATUS "release: no Windows program built, so no Windows package")
endif()
