# The host tests: the core over the simulated machine, with GoogleTest.
find_package(GTest REQUIRED)
include(GoogleTest)

file(GLOB VORDAXIL_TEST_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*.cpp)
add_executable(vordaxil_tests ${VORDAXIL_TEST_SOURCES})
# The whole library is linked: every core object and its TOOL_STATE data are in the binary
# whether or not a test refers to it.
target_link_libraries(vordaxil_tests PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,vordaxil_sim>"
                      GTest::gtest_main)
target_include_directories(vordaxil_tests PRIVATE ${CMAKE_SOURCE_DIR})
gtest_discover_tests(vordaxil_tests DISCOVERY_TIMEOUT 30)
