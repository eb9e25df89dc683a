/*
 * VORDAXIL.EXE: the memory layout and the MZ header.
 *
 * DOS gives the tool one memory block:
 *
 *   PSP            256 bytes, at the segment DOS passes in DS and ES at entry
 *   code segment   CS = PSP + 10h; .text at offset 0, padded to a whole paragraph
 *   data segment   DS = ES = SS = CS + __code_paragraphs, at most 64 KB:
 *                    0                 .rodata, .data (read from the file)
 *                    __bss_start       .bss, cleared by clear_uninitialised_data()
 *                    __bss_end         the 2,048-byte stack (SP starts at its top)
 *                    __stack_top       the string area, up to the end of the segment
 *   far area       above the data segment, up to the end of the block
 *
 * Code and data are separate segments: every code address (calls, jump tables, vtables, function
 * pointers) is an offset in CS, every data address an offset in DS. Both start at offset 0, so the
 * two output sections overlap in address and lie one after the other in the file.
 *
 * Header (32 bytes, no relocations): initial CS:IP = 0000h:vordaxil_start, SS:SP = the data
 * segment : __stack_top, both relative to the load segment. Minimum allocation: the paragraphs of
 * .bss and the stack beyond what the file loads; maximum FFFFh, so DOS gives all free memory (the
 * tool shrinks and grows its block itself with 4Ah).
 *
 * Register conventions (entry.S): C++ is entered with DS = ES = SS = the data segment, the high
 * half of ESP zero, DF clear, interrupts enabled; FS and GS are never used by compiled code and
 * serve the far-memory helpers. The program is compiled with -mregparm=3 -freg-struct-return;
 * routines of entry.S and the C++ functions they call use stack arguments (regparm(0)), each a
 * 32-bit slot, reached with calll/retl. The routines called from C++ keep EBX, ESI, EDI, EBP and
 * all segment registers.
 *
 * Interrupt entries (none returns):
 *   startup divide   vector 00h back to what it replaced, then 4Ch with exit code 255
 *   divide trap      00h: tool::divide_trap()
 *   overflow trap    04h: tool::overflow_trap()
 *   critical error   24h: tool::critical_error(DI low byte, AH bit 7 and bit 15 of the word at
 *                    BP:SI+4); DOS's frames are abandoned
 * All four load DS = ES = SS = the data segment, move to the top of the tool's stack again
 * (whatever was running is abandoned), clear DF and enable interrupts before calling C++.
 */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(vordaxil_start)

HEADER_BYTES = 32;
STACK_BYTES = 2048;

SECTIONS
{
    .header 0 : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT(__file_size % 512)                        /* bytes in the last page */
        SHORT((__file_size + 511) / 512)                /* pages in the file */
        SHORT(0)                                        /* relocation entries */
        SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
        SHORT(__minimum_paragraphs)                     /* minimum allocation */
        SHORT(0xFFFF)                                   /* maximum allocation */
        SHORT(__code_paragraphs)                        /* initial SS, relative */
        SHORT(__stack_top)                              /* initial SP */
        SHORT(0)                                        /* checksum */
        SHORT(vordaxil_start)                           /* initial IP */
        SHORT(0)                                        /* initial CS, relative */
        SHORT(0x1C)                                     /* relocation table offset */
        SHORT(0)                                        /* overlay number */
        . = HEADER_BYTES;
    }

    .text 0 : AT(HEADER_BYTES)
    {
        *(.text.vordaxil_start)
        *(.text .text.*)
        . = ALIGN(16);
    }
    __code_paragraphs = SIZEOF(.text) / 16;

    .data 0 : AT(HEADER_BYTES + SIZEOF(.text))
    {
        *(.rodata .rodata.*)
        *(.data.rel.ro .data.rel.ro.*)
        *(.data .data.*)
        __init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_array_end = .;
        . = ALIGN(2);
    }
    __file_size = HEADER_BYTES + SIZEOF(.text) + SIZEOF(.data);

    /* On doublewords at both ends: start-up clears it four bytes at a time. */
    .bss (NOLOAD) : ALIGN(4)
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __stack_top = __bss_end + STACK_BYTES;
    __minimum_paragraphs = (__stack_top - SIZEOF(.data) + 15) / 16;

    /DISCARD/ :
    {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*)
    }
}

ASSERT(__init_array_end == __init_array_start,
       "VORDAXIL.EXE: a static object needs a constructor, and start-up runs none")
ASSERT(__stack_top <= 0xFF00, "VORDAXIL.EXE: static data and stack do not fit the data segment")
ASSERT(SIZEOF(.text) <= 0x10000, "VORDAXIL.EXE: the code does not fit one segment")
