# The Wine tests beyond the shared tables (console screen, cmd end to end, the Windows program's
# own rules); built where the Windows program is built, skipped at run time where Wine or tmux is
# missing.
find_package(GTest)
if(GTest_FOUND AND TARGET vordaxil_win32_exe)
    add_executable(wine_harness_tests
        ${CMAKE_CURRENT_LIST_DIR}/wine_harness_tests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/windows_rules_tests.cpp
        ${CMAKE_CURRENT_LIST_DIR}/wine_machine.cpp
        ${CMAKE_SOURCE_DIR}/tests/both_machines.cpp
        ${CMAKE_SOURCE_DIR}/tests/sim_harness.cpp)
    target_include_directories(wine_harness_tests PRIVATE ${CMAKE_SOURCE_DIR})
    target_compile_definitions(wine_harness_tests PRIVATE VORDAXIL_WIN32_OUT="${VORDAXIL_WIN32_OUT}")
    target_link_libraries(wine_harness_tests PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vordaxil_sim>" GTest::gtest_main)
    if(TARGET vordaxil_dosbox_harness)
        target_link_libraries(wine_harness_tests PRIVATE vordaxil_dosbox_harness)
    endif()
    add_dependencies(wine_harness_tests vordaxil_win32_exe)
    add_test(NAME wine_harness_tests COMMAND wine_harness_tests)
endif()
