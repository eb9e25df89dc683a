/*
 * VORDAXIL.EXE: the memory layout and the MZ header.
 *
 * DOS gives the tool one memory block. Its image is ordered by when it runs: what can run after
 * a child (the exec's return, the take-backs, the reports and ends that may follow, the
 * interrupt entries, and what they read) lies low, right after the PSP; what runs only before
 * the launch lies above. Before the child the block is shrunk to the end of the low part, the
 * cut, and everything above it is gone once the child has run.
 *
 *   PSP            256 bytes, at the segment DOS passes in DS and ES at entry
 *   code segment   CS = PSP + 10h
 *                    0                 .kept_text: code that can run after a child, to a paragraph
 *   data segment   DS = ES = SS = CS + __code_paragraphs, at most 64 KB:
 *                    0                 .kept_data: its constants (read from the file)
 *                    __kept_state_start  .kept_state: its state, cleared with .bss but for the
 *                                      scratch at its start, then the kept stack
 *                    __kept_end        the cut: the kept stack's top, on a paragraph
 *                    __kept_end = __data_start  .rodata, .data: the data of what runs before
 *                                      the launch only
 *                    __data_end        .text: the code that runs before the launch only; its
 *                                      offsets in CS are __kept_text_bytes higher
 *                    __bss_start       .bss, cleared by clear_uninitialised_data() but for the
 *                                      scratch at its start
 *                    __bss_end         the 2,048-byte stack (SP starts at its top)
 *                    __stack_top       the string area, up to the end of the segment
 *   far area       above the data segment, up to the end of the block
 *
 * The file holds no bytes for the kept state and stack. DOS loads the program entry (.entry) where
 * the kept state will lie; the code and data above the cut are in the file where they run, all
 * but their last bytes, as many as the rest of the kept state and stack has after the entry
 * (the tail): tools/dos_exe_layout puts those in that hole behind the entry, after the link, and
 * the file is as long as if everything had moved down. The entry tests the processor, moves the
 * tail up to the end, where it belongs, and enters the tool; the entry lies where the kept state
 * begins (its scratch, written before it is read, and what start-up clears), and never runs
 * again.
 *
 * What goes low is marked in the sources (AFTER_CHILD, AFTER_CHILD_DATA, AFTER_CHILD_STATE in
 * platform/tool_state.h), or, for the entry.S routines, named below by their sections, which
 * entry.S names itself. No C++ name appears here: renaming a function or a table cannot move it.
 * Only what kept code calls out of line needs a mark: what the compiler inlines lies where its
 * caller does.
 * Everything else lands above the cut. tests/dos_image checks, on the linked program, that nothing
 * reachable after the child lies above it, and names what does.
 *
 * The kept stack (KEPT_STACK_BYTES) is where the launch moves before it gives memory back, and
 * where the interrupt entries start. tests/dos_image measures its deepest use in DOSBox and holds
 * it to half of it (kKeptStackUseLimit), as an interrupt from outside adds its own frames.
 *
 * Code and data are separate segments: every code address (calls, jump tables, vtables, function
 * pointers) is an offset in CS, every data address an offset in DS. Both start at offset 0.
 *
 * Header (32 bytes, no relocations): initial CS:IP = 0000h:vordaxil_start, SS:SP = the data
 * segment : __stack_top, both relative to the load segment. Minimum allocation: the paragraphs
 * from the end of what the file loads up to the stack top; maximum FFFFh, so DOS gives all free
 * memory (the tool shrinks and grows its block itself with 4Ah).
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
 * All four load DS = ES = SS = the data segment, move to the top of the kept stack (whatever was
 * running is abandoned), clear DF and enable interrupts before calling C++.
 *
 * The link writes an ELF file with its relocations kept (VORDAXIL.elf, for the reachability
 * test); the EXE is its loadable bytes, header first.
 */
OUTPUT_FORMAT(binary)
OUTPUT_ARCH(i386)
ENTRY(vordaxil_start)

HEADER_BYTES = 32;
STACK_BYTES = 2048;
KEPT_STACK_BYTES = 512;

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

    .kept_text 0 : AT(HEADER_BYTES)
    {
        *(.text.after_child .text.after_child.*)
        /* entry.S's routines that run after a child. */
        *(.text.vordaxil_exec)
        *(.text.vordaxil_*_entry)
        . = ALIGN(16);
    }
    __kept_text_bytes = SIZEOF(.kept_text);
    __code_paragraphs = __kept_text_bytes / 16;

    .kept_data 0 : AT(HEADER_BYTES + __kept_text_bytes)
    {
        *(.rodata.after_child .rodata.after_child.*)
        *(.data.after_child .data.after_child.*)
        . = ALIGN(4);
    }
    __kept_file_end = SIZEOF(.kept_data);

    /* Cleared by clear_uninitialised_data(), with .bss, but for the scratch at its start, which
       is written before it is read (AFTER_CHILD_SCRATCH). */
    .kept_state __kept_file_end (NOLOAD) :
    {
        __kept_state_start = .;
        *(.bss.after_child_scratch)
        . = ALIGN(4);
        __kept_cleared_start = .;
        *(.bss.after_child .bss.after_child.*)
        . = ALIGN(4);
        __kept_state_end = .;
        . += KEPT_STACK_BYTES;
        . = ALIGN(16);
        __kept_end = .;
    }

    /* The program entry: loaded where the kept state will be, it tests the processor, moves the
       rest into place and never runs again. */
    .entry (__kept_text_bytes + __kept_file_end) : AT(HEADER_BYTES + __kept_text_bytes + __kept_file_end)
    {
        *(.text.vordaxil_start)
        . = ALIGN(4);
    } =0x90

    __moved_from = __kept_file_end + SIZEOF(.entry);

    /* Data, then code, above the cut, in the image where they run (file offset = header + CS
       offset). The data comes first so that the tail is code: the message catalogue stays whole
       in the file. */
    .data __kept_end : AT(HEADER_BYTES + __kept_text_bytes + __kept_end)
    {
        __data_start = .;
        *(.rodata .rodata.*)
        *(.data.rel.ro .data.rel.ro.*)
        *(.data .data.*)
        __init_array_start = .;
        KEEP(*(.init_array .init_array.* .ctors .ctors.*))
        __init_array_end = .;
        . = ALIGN(4);
    }
    __data_end = __data_start + SIZEOF(.data);

    .text (__kept_text_bytes + __data_end) : AT(HEADER_BYTES + __kept_text_bytes + __data_end)
    {
        *(.text .text.*)
        . = ALIGN(4);
    }

    __moved_bytes = SIZEOF(.data) + SIZEOF(.text);
    /* The tail: the last bytes above the cut, as many as the hole between the entry and the cut
       has. The file holds them in that hole (tools/dos_exe_layout reads these symbols); the entry
       moves them from there (a data offset) to the end, right after what the file loads. */
    __tail_bytes = __kept_end - __moved_from;
    __tail_doublewords = __tail_bytes / 4;
    __tail_to = __moved_from + __moved_bytes;
    __tail_file_offset = HEADER_BYTES + __kept_text_bytes + __moved_from;
    __file_size = HEADER_BYTES + __kept_text_bytes + __moved_from + __moved_bytes;

    /* On doublewords at both ends of what is cleared: start-up clears it four bytes at a time.
       Right after the code, in the data segment's offsets (its load address stated as well:
       there is nothing to load). */
    .bss (__kept_end + __moved_bytes) (NOLOAD) : AT(HEADER_BYTES + __kept_text_bytes + __kept_end + __moved_bytes)
    {
        __bss_start = .;
        /* Written before it is read (TOOL_SCRATCH): not cleared. */
        *(.bss.tool_scratch)
        . = ALIGN(4);
        __bss_cleared_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(4);
        __bss_end = .;
    }
    __stack_top = __bss_end + STACK_BYTES;
    /* Beyond what the file loads: from the end of the moved data as loaded up to the stack top. */
    __minimum_paragraphs = (__stack_top - __tail_to + 15) / 16;

    /DISCARD/ :
    {
        *(.comment) *(.note .note.*) *(.eh_frame .eh_frame_hdr) *(.fini_array .fini_array.* .dtors .dtors.*)
    }
}

ASSERT(__init_array_end == __init_array_start,
       "VORDAXIL.EXE: a static object needs a constructor, and start-up runs none")
ASSERT(__stack_top <= 0xFF00, "VORDAXIL.EXE: static data and stack do not fit the data segment")
ASSERT(__kept_text_bytes + __kept_end + __moved_bytes <= 0x10000, "VORDAXIL.EXE: the code does not fit one segment")
ASSERT(SIZEOF(.entry) <= __kept_end - __kept_file_end, "VORDAXIL.EXE: the entry does not fit the kept state and stack")
ASSERT(__tail_bytes <= SIZEOF(.text) && __tail_bytes % 4 == 0,
       "VORDAXIL.EXE: the tail is not whole doublewords of the code above the cut")
