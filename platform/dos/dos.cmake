# VORDAXIL.EXE: the core and platform/dos, compiled freestanding for 16-bit real mode and linked
# into an MZ program by vordaxil.ld. The objects are built by platform/cross_compile.cmake, so no
# compile option of the host build (sanitizers, coverage, build type) reaches them.
#
# Expects VORDAXIL_CORE_SOURCES (absolute paths) and VORDAXIL_CORE_DEFINE_OPTIONS. Produces ${CMAKE_BINARY_DIR}/VORDAXIL.EXE as
# part of ALL, and prints its size.

get_filename_component(VORDAXIL_DOS_DIR ${CMAKE_CURRENT_LIST_DIR} ABSOLUTE)
get_filename_component(VORDAXIL_ROOT ${VORDAXIL_DOS_DIR}/../.. ABSOLUTE)

find_program(VORDAXIL_DOS_CXX NAMES g++ DOC "g++ that compiles the DOS program (-m16)")

# Every byte of code is a byte less for the child the tool launches, so the flags aim at size:
# -Oz, and link-time optimisation (the objects hold GIMPLE; g++ compiles the whole program once at
# the link, with the same flags). The -fno-* options each turned out to make the program smaller
# here (measured one by one on the linked program); they cost a little speed only.
set(VORDAXIL_DOS_CXX_FLAGS
    -std=gnu++17 -m16 -march=i386 -Oz -flto -ffreestanding -fno-exceptions -fno-rtti -nostdlib
    -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -fcf-protection=none
    -fno-threadsafe-statics -fno-use-cxa-atexit -mpreferred-stack-boundary=2
    -mregparm=3 -freg-struct-return -fomit-frame-pointer
    -fno-inline-functions-called-once -fno-expensive-optimizations -fno-ipa-sra -fno-caller-saves
    -fno-tree-loop-im -fno-shrink-wrap -fno-tree-fre -fno-tree-dominator-opts -fno-tree-phiprop
    -fno-forward-propagate -fno-partial-inlining
    -ffunction-sections -fdata-sections -malign-data=abi -Wall -Wextra
    -DVORDAXIL_DOS ${VORDAXIL_CORE_DEFINE_OPTIONS} -I${VORDAXIL_ROOT})
set(VORDAXIL_DOS_ASM_FLAGS -m16 -march=i386 -DVORDAXIL_DOS -I${VORDAXIL_ROOT})

file(GLOB VORDAXIL_DOS_SOURCES CONFIGURE_DEPENDS
     ${VORDAXIL_DOS_DIR}/*.cpp ${VORDAXIL_DOS_DIR}/*.S)

set(VORDAXIL_DOS_OBJECT_DIR ${CMAKE_BINARY_DIR}/vordaxil_dos)
include(${VORDAXIL_ROOT}/platform/cross_compile.cmake)
vordaxil_cross_compile(VORDAXIL_DOS_OBJECTS
    COMPILER ${VORDAXIL_DOS_CXX} OBJECT_DIR ${VORDAXIL_DOS_OBJECT_DIR} LABEL DOS
    CXX_FLAGS ${VORDAXIL_DOS_CXX_FLAGS} ASM_FLAGS ${VORDAXIL_DOS_ASM_FLAGS}
    SOURCES ${VORDAXIL_CORE_SOURCES} ${VORDAXIL_DOS_SOURCES})

# The link writes an ELF file with its relocations kept (-q), which the reachability test reads;
# objcopy writes its loadable bytes as they lie when the program runs, and dos_exe_layout (a host
# program) makes VORDAXIL.EXE of them: the tail of the code and data above the cut put into the
# hole behind the program entry, which moves it back at start (vordaxil.ld).
find_program(VORDAXIL_DOS_OBJCOPY NAMES objcopy DOC "objcopy that writes the image of the linked ELF file")
add_executable(vordaxil_dos_exe_layout ${VORDAXIL_ROOT}/tools/dos_exe_layout.cpp)
target_compile_options(vordaxil_dos_exe_layout PRIVATE -Wall -Wextra)
set(VORDAXIL_EXE ${CMAKE_BINARY_DIR}/VORDAXIL.EXE)
set(VORDAXIL_DOS_ELF ${VORDAXIL_DOS_OBJECT_DIR}/VORDAXIL.elf)
set(VORDAXIL_DOS_IMAGE ${VORDAXIL_DOS_OBJECT_DIR}/VORDAXIL.img)
add_custom_command(
    OUTPUT ${VORDAXIL_EXE} ${VORDAXIL_DOS_ELF}
    COMMAND ${VORDAXIL_DOS_CXX} ${VORDAXIL_DOS_CXX_FLAGS} -nostartfiles -static -fuse-ld=bfd
            -Wl,-m,elf_i386 -Wl,--oformat=elf32-i386 -Wl,-q -Wl,--build-id=none -Wl,-z,noexecstack -Wl,--gc-sections
            -Wl,-T,${VORDAXIL_DOS_DIR}/vordaxil.ld
            -Wl,-Map,${VORDAXIL_DOS_OBJECT_DIR}/VORDAXIL.map -o ${VORDAXIL_DOS_ELF} ${VORDAXIL_DOS_OBJECTS}
    COMMAND ${VORDAXIL_DOS_OBJCOPY} -O binary ${VORDAXIL_DOS_ELF} ${VORDAXIL_DOS_IMAGE}
    COMMAND vordaxil_dos_exe_layout ${VORDAXIL_DOS_ELF} ${VORDAXIL_DOS_IMAGE} ${VORDAXIL_EXE}
    DEPENDS ${VORDAXIL_DOS_OBJECTS} ${VORDAXIL_DOS_DIR}/vordaxil.ld vordaxil_dos_exe_layout
    COMMENT "DOS: linking VORDAXIL.EXE"
    VERBATIM)
add_custom_target(vordaxil_exe ALL
    COMMAND ${CMAKE_COMMAND} -DFILE=${VORDAXIL_EXE} -P ${VORDAXIL_DOS_DIR}/print_size.cmake
    DEPENDS ${VORDAXIL_EXE}
    VERBATIM)
