# The fuzz targets, fuzz/*_fuzz.cpp: the core and the simulated machine built with clang,
# libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer. A build folder configured with
# -DVORDAXIL_FUZZ=ON holds these alone (tools/fuzz.sh uses build-fuzz):
#
#   cmake -S . -B build-fuzz -DVORDAXIL_FUZZ=ON -DCMAKE_CXX_COMPILER=clang++
#   cmake --build build-fuzz        # build-fuzz/<target> for every fuzz/<target>.cpp
#
# Expects VORDAXIL_CORE_SOURCES, VORDAXIL_SIM_SOURCES and VORDAXIL_CORE_DEFINITIONS.

if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VORDAXIL_FUZZ needs clang for libFuzzer (-DCMAKE_CXX_COMPILER=clang++); "
                        "this build folder has ${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER}")
endif()

# -O1 -g: fast enough to run many inputs, and reports that name the line.
set(VORDAXIL_FUZZ_FLAGS -O1 -g -fno-exceptions -fno-omit-frame-pointer
    -fsanitize=address,undefined -fno-sanitize-recover=all)

# The core and the sim, instrumented for coverage, once for every target, with the tests' hook
# that calls services directly under the tool's start-up.
add_library(vordaxil_fuzz_core STATIC ${VORDAXIL_CORE_SOURCES} ${VORDAXIL_SIM_SOURCES}
            ${CMAKE_SOURCE_DIR}/tests/harness/run_in_tool.cpp)
target_include_directories(vordaxil_fuzz_core PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_definitions(vordaxil_fuzz_core PUBLIC ${VORDAXIL_CORE_DEFINITIONS})
target_compile_options(vordaxil_fuzz_core PUBLIC ${VORDAXIL_FUZZ_FLAGS}
                       PRIVATE -fsanitize=fuzzer-no-link)
target_link_options(vordaxil_fuzz_core PUBLIC -fsanitize=address,undefined)

file(GLOB VORDAXIL_FUZZ_TARGETS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*_fuzz.cpp)
if(NOT VORDAXIL_FUZZ_TARGETS)
    message(FATAL_ERROR "VORDAXIL_FUZZ: no fuzz/*_fuzz.cpp found")
endif()
foreach(source IN LISTS VORDAXIL_FUZZ_TARGETS)
    get_filename_component(target ${source} NAME_WE)
    add_executable(${target} ${source})
    target_link_libraries(${target} PRIVATE vordaxil_fuzz_core)
    # libFuzzer's own main(), and the instrumentation of the target itself.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer)
endforeach()
