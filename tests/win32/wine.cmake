# The Wine side of the shared case tables: the harness is part of the host tests always (its
# tests skip where Wine or the Windows programs are missing); the Windows programs come from
# platform/win32/win32.cmake, which includes this file.
set(VORDAXIL_WIN32_OUT ${CMAKE_BINARY_DIR}/win32)
if(TARGET vordaxil_tests)
    target_sources(vordaxil_tests PRIVATE ${CMAKE_CURRENT_LIST_DIR}/wine_machine.cpp)
    target_compile_definitions(vordaxil_tests PRIVATE VORDAXIL_WIN32_OUT="${VORDAXIL_WIN32_OUT}")
endif()
