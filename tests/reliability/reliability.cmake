# Reliability: every fault at every platform call of representative runs, on the simulated
# machine. Its own program, so that it prints its figures; ctest runs it.
add_executable(vordaxil_fault_sweep ${CMAKE_SOURCE_DIR}/tests/reliability/fault_sweep.cpp)
target_link_libraries(vordaxil_fault_sweep PRIVATE vordaxil_test_harness)
add_test(NAME FaultSweep.EveryFaultAtEveryCallOnSim COMMAND vordaxil_fault_sweep)
set_tests_properties(FaultSweep.EveryFaultAtEveryCallOnSim PROPERTIES TIMEOUT 300)

# Reliability findings as plain tests: cases the fuzz targets and the sweep brought up.
add_executable(vordaxil_reliability_tests ${CMAKE_SOURCE_DIR}/tests/reliability/tail_area_test.cpp)
target_link_libraries(vordaxil_reliability_tests PRIVATE vordaxil_test_harness GTest::gtest_main)
gtest_discover_tests(vordaxil_reliability_tests DISCOVERY_TIMEOUT 30)
