# The host tests, with GoogleTest. Every test program that runs cases is assembled here or in
# the files this one includes, over one harness library.

# vordaxil_test_harness: the machines that carry out a table of cases (the simulated machine;
# DOSBox through vordaxil_dosbox_harness; the Windows program under Wine) and the check of the
# shared tables on them. Built once, linked into every test program that runs cases.
set(VORDAXIL_TEST_HARNESS_SOURCES
    ${CMAKE_SOURCE_DIR}/tests/harness/sim_machine.cpp
    ${CMAKE_SOURCE_DIR}/tests/harness/run_in_tool.cpp
    ${CMAKE_SOURCE_DIR}/tests/harness/every_machine.cpp
    ${CMAKE_SOURCE_DIR}/tests/win32/wine_machine.cpp)
add_library(vordaxil_test_harness STATIC ${VORDAXIL_TEST_HARNESS_SOURCES})
target_include_directories(vordaxil_test_harness PUBLIC ${CMAKE_SOURCE_DIR})
# The Wine side finds the Windows programs there (win32.cmake builds them where MinGW-w64 is);
# its tests skip where Wine or the programs are missing.
target_compile_definitions(vordaxil_test_harness PRIVATE VORDAXIL_WIN32_OUT="${VORDAXIL_WIN32_OUT}")
# The whole library of the simulated machine is linked: every core object and its TOOL_STATE
# data are in each test program whether or not a test refers to it.
target_link_libraries(vordaxil_test_harness PUBLIC "$<LINK_LIBRARY:WHOLE_ARCHIVE,vordaxil_sim>"
                      vordaxil_dosbox_harness GTest::gtest)

# vordaxil_tests: every tests/*.cpp (the harness lies in tests/harness/ and the machines'
# folders, so that every file here is a test file).
file(GLOB VORDAXIL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
add_executable(vordaxil_tests ${VORDAXIL_TEST_SOURCES})
target_link_libraries(vordaxil_tests PRIVATE vordaxil_test_harness GTest::gtest_main)
# The release tests find the packages (release.cmake) and the DOSBox runner here, the sample
# batch file's tests the examples.
target_compile_definitions(vordaxil_tests PRIVATE
    VORDAXIL_RELEASE_ZIP="${VORDAXIL_RELEASE_ZIP}"
    VORDAXIL_RELEASE_WIN_ZIP="${VORDAXIL_RELEASE_WIN_ZIP}"
    VORDAXIL_RELEASE_VERSION="${PROJECT_VERSION}"
    VORDAXIL_DOSBOX_RUN="${CMAKE_SOURCE_DIR}/tools/dosbox-run.sh"
    VORDAXIL_EXAMPLES_DIR="${CMAKE_SOURCE_DIR}/examples")
# The programs the shared tables run.
add_dependencies(vordaxil_tests vordaxil_exe vordaxil_dosbox_programs)
if(TARGET vordaxil_win32_exe)
    add_dependencies(vordaxil_tests vordaxil_win32_exe)
endif()
gtest_discover_tests(vordaxil_tests DISCOVERY_TIMEOUT 30)

# The Wine tests beyond the shared tables.
include(${CMAKE_SOURCE_DIR}/tests/win32/wine_harness.cmake)
