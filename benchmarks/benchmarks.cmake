# Benchmarks: programs that print figures (size, memory left to the child, speed). They check
# nothing and are not tests; `cmake --build BUILD --target benchmarks` builds and runs them all.
#
#   exe_size_bench        VORDAXIL.EXE's size and its parts, from the link map
#   child_memory_bench    memory VORDAXIL leaves to its child, under DOSBox
#   dosbox_speed_bench    VORDAXIL against a hand-written extractor in emulated cycles, under DOSBox
#   sim_speed_bench       a 1 MB file on the host over the simulated machine, against awk, sed,
#                         perl and python
#   dosbox_trace_bench    the tool's own instructions in a tiny run, by function, under DOSBox
#   tools/bench-callgrind.sh   instructions per input byte of the last two

set(VORDAXIL_BENCH_DIR ${CMAKE_CURRENT_LIST_DIR})
set(VORDAXIL_BENCH_OUT ${CMAKE_BINARY_DIR}/benchmarks)

# TIMER.COM, which times a program under DOSBox, REFX.COM, the hand-written extractor the speed
# benchmark measures the tool against, and REFF.COM, the same built with FIXED=1: it also takes
# over, gives back and launches as the tool does, the yardstick of the fixed cost of one run.
# TRACE.COM runs a program a step at a time and counts its instructions by offset.
find_program(VORDAXIL_BENCH_AS NAMES as DOC "GNU as for the benchmarks' DOS programs")
find_program(VORDAXIL_BENCH_LD NAMES ld DOC "GNU ld for the benchmarks' DOS programs")
set(VORDAXIL_BENCH_DOS_PROGRAMS)
foreach(program IN ITEMS timer:TIMER:0 reference_extractor:REFX:0 reference_extractor:REFF:1 tracer:TRACE:0)
    string(REPLACE ":" ";" parts ${program})
    list(GET parts 0 stem)
    list(GET parts 1 name)
    list(GET parts 2 fixed)
    set(output ${VORDAXIL_BENCH_OUT}/${name}.COM)
    add_custom_command(
        OUTPUT ${output}
        COMMAND ${CMAKE_COMMAND} -E make_directory ${VORDAXIL_BENCH_OUT}
        COMMAND ${VORDAXIL_BENCH_AS} --32 --defsym FIXED=${fixed} -I ${VORDAXIL_BENCH_DIR} -o ${VORDAXIL_BENCH_OUT}/${name}.o
                ${VORDAXIL_BENCH_DIR}/${stem}.S
        COMMAND ${VORDAXIL_BENCH_LD} -m elf_i386 -T ${CMAKE_SOURCE_DIR}/tests/dosbox/com.ld
                -o ${output} ${VORDAXIL_BENCH_OUT}/${name}.o
        DEPENDS ${VORDAXIL_BENCH_DIR}/${stem}.S ${VORDAXIL_BENCH_DIR}/starting_a_program.inc
                ${CMAKE_SOURCE_DIR}/tests/dosbox/com.ld
        COMMENT "DOS: ${name}.COM"
        VERBATIM)
    list(APPEND VORDAXIL_BENCH_DOS_PROGRAMS ${output})
endforeach()
add_custom_target(vordaxil_bench_dos_programs DEPENDS ${VORDAXIL_BENCH_DOS_PROGRAMS})

add_library(vordaxil_bench_support STATIC EXCLUDE_FROM_ALL ${VORDAXIL_BENCH_DIR}/bench_support.cpp)
target_include_directories(vordaxil_bench_support PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(vordaxil_bench_support PUBLIC vordaxil_dosbox_harness)
target_compile_options(vordaxil_bench_support PRIVATE -Wall -Wextra)
target_compile_definitions(vordaxil_bench_support PRIVATE
    VORDAXIL_BENCH_EXE="${CMAKE_BINARY_DIR}/VORDAXIL.EXE"
    VORDAXIL_BENCH_MAP="${CMAKE_BINARY_DIR}/vordaxil_dos/VORDAXIL.map"
    VORDAXIL_BENCH_CHILD="${CMAKE_BINARY_DIR}/dosbox_tools/CHILD.COM"
    VORDAXIL_BENCH_TIMER="${VORDAXIL_BENCH_OUT}/TIMER.COM"
    VORDAXIL_BENCH_REFERENCE="${VORDAXIL_BENCH_OUT}/REFX.COM"
    VORDAXIL_BENCH_FIXED_REFERENCE="${VORDAXIL_BENCH_OUT}/REFF.COM")

foreach(bench IN ITEMS exe_size_bench child_memory_bench dosbox_speed_bench sim_speed_bench dosbox_trace_bench)
    add_executable(${bench} EXCLUDE_FROM_ALL ${VORDAXIL_BENCH_DIR}/${bench}.cpp)
    target_link_libraries(${bench} PRIVATE vordaxil_bench_support)
    target_compile_options(${bench} PRIVATE -Wall -Wextra)
endforeach()
target_link_libraries(child_memory_bench PRIVATE vordaxil_dosbox_harness)
target_link_libraries(sim_speed_bench PRIVATE vordaxil_sim)
target_link_libraries(dosbox_trace_bench PRIVATE vordaxil_dos_image)
target_compile_definitions(dosbox_trace_bench PRIVATE VORDAXIL_BENCH_TRACER="${VORDAXIL_BENCH_OUT}/TRACE.COM")
target_compile_definitions(sim_speed_bench PRIVATE
    VORDAXIL_BENCH_AWK="${VORDAXIL_BENCH_DIR}/extract_section.awk"
    VORDAXIL_BENCH_SED="${VORDAXIL_BENCH_DIR}/extract_section.sed"
    VORDAXIL_BENCH_PERL="${VORDAXIL_BENCH_DIR}/extract_section.pl"
    VORDAXIL_BENCH_PYTHON="${VORDAXIL_BENCH_DIR}/extract_section.py"
    VORDAXIL_BENCH_BUILD_TYPE="${CMAKE_BUILD_TYPE}")

add_custom_target(benchmarks
    COMMAND exe_size_bench
    COMMAND child_memory_bench
    COMMAND dosbox_speed_bench
    COMMAND sim_speed_bench
    COMMAND ${CMAKE_SOURCE_DIR}/tools/bench-callgrind.sh $<TARGET_FILE:sim_speed_bench>
            ${VORDAXIL_BENCH_DIR}/extract_section.awk
    COMMAND dosbox_trace_bench
    DEPENDS exe_size_bench child_memory_bench dosbox_speed_bench dosbox_trace_bench sim_speed_bench
            vordaxil_bench_dos_programs vordaxil_dosbox_programs
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
    USES_TERMINAL
    VERBATIM)
add_dependencies(benchmarks vordaxil_exe)
