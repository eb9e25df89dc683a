# The Wine tests beyond the shared tables (console screen, cmd end to end, the Windows program's
# own rules); built where the Windows program is built, skipped at run time where Wine or tmux is
# missing.
if(TARGET vordaxil_win32_exe)
    add_executable(wine_harness_tests ${CMAKE_CURRENT_LIST_DIR}/wine_harness_tests.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/windows_arguments_tests.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/windows_environment_tests.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/windows_lines_tests.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/windows_names_tests.cpp
                                      ${CMAKE_CURRENT_LIST_DIR}/windows_rules_tests.cpp)
    target_link_libraries(wine_harness_tests PRIVATE vordaxil_test_harness GTest::gtest_main)
    add_dependencies(wine_harness_tests vordaxil_win32_exe)
    # Each test on its own, so that one skipped where Wine or tmux is missing shows as skipped.
    gtest_discover_tests(wine_harness_tests TEST_PREFIX wine_harness. DISCOVERY_TIMEOUT 30)
endif()
