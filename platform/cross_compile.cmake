# The one way a platform that is not the host build's compiles its sources: one explicit command
# per object, not a CMake target, so that no compile option of the host build (sanitizers,
# coverage, build type) reaches the objects. Used by platform/dos and platform/win32.
#
#   vordaxil_cross_compile(<objects variable>
#       COMPILER <compiler> OBJECT_DIR <folder> LABEL <text shown while building>
#       CXX_FLAGS <flags...> [ASM_FLAGS <flags for *.S>] SOURCES <absolute paths...>)
#
# Sets <objects variable> to the objects, in the order of the sources. Each object is rebuilt
# when its source or a header it includes changes (the compiler's dependency file).

get_filename_component(VORDAXIL_CROSS_ROOT ${CMAKE_CURRENT_LIST_DIR}/.. ABSOLUTE)

function(vordaxil_cross_compile objects_var)
    cmake_parse_arguments(PARSE_ARGV 1 arg "" "COMPILER;OBJECT_DIR;LABEL" "CXX_FLAGS;ASM_FLAGS;SOURCES")
    foreach(required IN ITEMS COMPILER OBJECT_DIR LABEL CXX_FLAGS SOURCES)
        if(NOT arg_${required})
            message(FATAL_ERROR "vordaxil_cross_compile: ${required} is missing")
        endif()
    endforeach()
    file(MAKE_DIRECTORY ${arg_OBJECT_DIR})
    set(objects)
    foreach(source IN LISTS arg_SOURCES)
        file(RELATIVE_PATH relative ${VORDAXIL_CROSS_ROOT} ${source})
        string(REGEX REPLACE "[/\\.]" "_" stem ${relative})
        set(object ${arg_OBJECT_DIR}/${stem}.o)
        if(source MATCHES "\\.S$")
            if(NOT arg_ASM_FLAGS)
                message(FATAL_ERROR "${arg_LABEL}: ${relative} is assembly, but no ASM_FLAGS were given")
            endif()
            set(flags ${arg_ASM_FLAGS})
        else()
            set(flags ${arg_CXX_FLAGS})
        endif()
        add_custom_command(
            OUTPUT ${object}
            COMMAND ${arg_COMPILER} ${flags} -MD -MF ${object}.d -c ${source} -o ${object}
            DEPENDS ${source}
            DEPFILE ${object}.d
            COMMENT "${arg_LABEL}: ${relative}"
            VERBATIM)
        list(APPEND objects ${object})
    endforeach()
    set(${objects_var} ${objects} PARENT_SCOPE)
endfunction()
