/* A flat .COM image: everything in one segment, loaded by DOS at offset 100h of the PSP's
   segment. The BSS is not in the file; the program clears it itself. */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(_start)
SECTIONS
{
    . = 0x100;
    .text : { *(.text) *(.rodata*) *(.data) }
    . = ALIGN(16);
    bss_start = .;
    .bss (NOLOAD) : { *(.bss) *(COMMON) }
    . = ALIGN(16);
    bss_end = .;
    /DISCARD/ : { *(.note*) *(.comment) *(.eh_frame) }
}
