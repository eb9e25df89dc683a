# Tests of the DOS program as built: what lies below the cut, and the limits of its size and of
# the memory it keeps while a child runs.
add_library(vordaxil_dos_image STATIC ${CMAKE_CURRENT_LIST_DIR}/linked_program.cpp)
target_include_directories(vordaxil_dos_image PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vordaxil_dos_image PRIVATE -Wall -Wextra)
target_compile_definitions(vordaxil_dos_image PRIVATE VORDAXIL_DOS_ELF="${VORDAXIL_DOS_ELF}")

add_executable(dos_image_tests ${CMAKE_CURRENT_LIST_DIR}/after_child_placement_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/image_limits_test.cpp)
target_link_libraries(dos_image_tests PRIVATE vordaxil_dos_image vordaxil_dosbox_harness GTest::gtest_main)
target_compile_options(dos_image_tests PRIVATE -Wall -Wextra)
target_compile_definitions(dos_image_tests PRIVATE VORDAXIL_DOSBOX_RUN="${CMAKE_SOURCE_DIR}/tools/dosbox-run.sh")
add_dependencies(dos_image_tests vordaxil_exe vordaxil_dosbox_programs)
gtest_discover_tests(dos_image_tests TEST_PREFIX dos_image. DISCOVERY_TIMEOUT 30)
