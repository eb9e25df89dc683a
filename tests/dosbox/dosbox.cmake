# The DOSBox harness: RUNCASE.COM and CHILD.COM (GNU as, flat .COM images), the host side that
# runs a table of cases in one DOSBox start, its smoke test, and the soak (tools/soak.sh).

get_filename_component(VORDAXIL_DOSBOX_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
find_program(VORDAXIL_GNU_AS NAMES as DOC "GNU as for the DOSBox helper programs")
find_program(VORDAXIL_GNU_LD NAMES ld DOC "GNU ld for the DOSBox helper programs")

set(VORDAXIL_DOSBOX_OUT ${CMAKE_BINARY_DIR}/dosbox_tools)
set(VORDAXIL_DOSBOX_PROGRAMS)
foreach(program IN ITEMS runcase child)
    string(TOUPPER ${program} name)
    set(object ${VORDAXIL_DOSBOX_OUT}/${program}.o)
    set(image ${VORDAXIL_DOSBOX_OUT}/${name}.COM)
    add_custom_command(
        OUTPUT ${image}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VORDAXIL_DOSBOX_OUT}
        COMMAND ${VORDAXIL_GNU_AS} --32 -o ${object} ${VORDAXIL_DOSBOX_DIR}/${program}.S
        COMMAND ${VORDAXIL_GNU_LD} -m elf_i386 -T ${VORDAXIL_DOSBOX_DIR}/com.ld -o ${image} ${object}
        DEPENDS ${VORDAXIL_DOSBOX_DIR}/${program}.S ${VORDAXIL_DOSBOX_DIR}/com.ld
        COMMENT "DOS: ${name}.COM"
        VERBATIM)
    list(APPEND VORDAXIL_DOSBOX_PROGRAMS ${image})
endforeach()
add_custom_target(vordaxil_dosbox_programs ALL DEPENDS ${VORDAXIL_DOSBOX_PROGRAMS})

add_library(vordaxil_dosbox_harness STATIC ${CMAKE_CURRENT_LIST_DIR}/dosbox_machine.cpp
            ${CMAKE_CURRENT_LIST_DIR}/case_folder.cpp)
target_include_directories(vordaxil_dosbox_harness PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vordaxil_dosbox_harness PRIVATE -Wall -Wextra)
target_compile_definitions(vordaxil_dosbox_harness PRIVATE
    VORDAXIL_DOSBOX_EXE="${CMAKE_BINARY_DIR}/VORDAXIL.EXE"
    VORDAXIL_DOSBOX_RUNCASE="${VORDAXIL_DOSBOX_OUT}/RUNCASE.COM"
    VORDAXIL_DOSBOX_CHILD="${VORDAXIL_DOSBOX_OUT}/CHILD.COM")
add_dependencies(vordaxil_dosbox_harness vordaxil_dosbox_programs)

add_executable(dosbox_harness_tests ${CMAKE_CURRENT_LIST_DIR}/dosbox_harness_tests.cpp)
target_link_libraries(dosbox_harness_tests PRIVATE vordaxil_dosbox_harness GTest::gtest_main)
add_dependencies(dosbox_harness_tests vordaxil_exe)
# Each test on its own, so that one skipped where DOSBox is missing shows as skipped.
gtest_discover_tests(dosbox_harness_tests TEST_PREFIX dosbox_harness. DISCOVERY_TIMEOUT 30)

# The soak: the whole job many times in one DOSBox start, over the harness's record readers.
add_executable(dosbox_soak ${CMAKE_CURRENT_LIST_DIR}/dosbox_soak.cpp)
target_link_libraries(dosbox_soak PRIVATE vordaxil_dosbox_harness)
target_compile_options(dosbox_soak PRIVATE -Wall -Wextra)
add_dependencies(dosbox_soak vordaxil_exe)

# Figures only: one DOSBox start, and a table of many cases in one start.
add_executable(dosbox_harness_benchmark EXCLUDE_FROM_ALL
               ${CMAKE_CURRENT_LIST_DIR}/dosbox_harness_benchmark.cpp)
target_link_libraries(dosbox_harness_benchmark PRIVATE vordaxil_dosbox_harness)
