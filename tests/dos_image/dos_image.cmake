# Tests of the DOS program as built: what lies below the cut, and the limits of its size, of the
# memory it keeps while a child runs and of the kept stack's use.
add_library(vordaxil_dos_image STATIC ${CMAKE_CURRENT_LIST_DIR}/linked_program.cpp)
target_include_directories(vordaxil_dos_image PUBLIC ${CMAKE_SOURCE_DIR})
target_compile_options(vordaxil_dos_image PRIVATE -Wall -Wextra)
target_compile_definitions(vordaxil_dos_image PRIVATE VORDAXIL_DOS_ELF="${VORDAXIL_DOS_ELF}")

# KEPTSTK.COM, the child that fills the kept stack with a pattern and reads it back afterwards.
set(VORDAXIL_KEPT_STACK_COM ${VORDAXIL_DOSBOX_OUT}/KEPTSTK.COM)
add_custom_command(
    OUTPUT ${VORDAXIL_KEPT_STACK_COM}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${VORDAXIL_DOSBOX_OUT}
    COMMAND ${VORDAXIL_GNU_AS} --32 -o ${VORDAXIL_DOSBOX_OUT}/kept_stack.o ${CMAKE_CURRENT_LIST_DIR}/kept_stack.S
    COMMAND ${VORDAXIL_GNU_LD} -m elf_i386 -T ${VORDAXIL_DOSBOX_DIR}/com.ld -o ${VORDAXIL_KEPT_STACK_COM}
            ${VORDAXIL_DOSBOX_OUT}/kept_stack.o
    DEPENDS ${CMAKE_CURRENT_LIST_DIR}/kept_stack.S ${VORDAXIL_DOSBOX_DIR}/com.ld
    COMMENT "DOS: KEPTSTK.COM"
    VERBATIM)
add_custom_target(vordaxil_kept_stack_com ALL DEPENDS ${VORDAXIL_KEPT_STACK_COM})

add_executable(dos_image_tests ${CMAKE_CURRENT_LIST_DIR}/after_child_placement_test.cpp
               ${CMAKE_CURRENT_LIST_DIR}/image_limits_test.cpp ${CMAKE_CURRENT_LIST_DIR}/kept_stack_test.cpp)
target_link_libraries(dos_image_tests PRIVATE vordaxil_dos_image vordaxil_dosbox_harness GTest::gtest_main)
target_compile_options(dos_image_tests PRIVATE -Wall -Wextra)
target_compile_definitions(dos_image_tests PRIVATE VORDAXIL_DOSBOX_RUN="${CMAKE_SOURCE_DIR}/tools/dosbox-run.sh"
                                                   VORDAXIL_KEPT_STACK_COM="${VORDAXIL_KEPT_STACK_COM}")
add_dependencies(dos_image_tests vordaxil_exe vordaxil_dosbox_programs vordaxil_kept_stack_com)
gtest_discover_tests(dos_image_tests TEST_PREFIX dos_image. DISCOVERY_TIMEOUT 30)
