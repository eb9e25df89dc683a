# TRACE.COM: runs one program a single step at a time and writes, to C:\TRACE.BIN, how many
# instructions it ran at each offset of its code segment. `TRACE PROG.EXE tail` starts PROG.EXE
# with the rest of the command line as its command tail.
#
# The program is loaded with 4B01h (load, do not run) and entered with the trap flag set, so that
# interrupt 01h comes after each of its instructions (and after each step of a REP string
# instruction). The handler counts a step at the program's own code segment, the segment of its
# first instruction, by its offset; anything else it ran (a child of its own, which DOS starts
# without the trap flag, runs uncounted) goes into one further count. Interrupts clear the trap
# flag for their handlers: DOS's and the BIOS's own work is not counted.
#
# TRACE.BIN, little-endian:
#   u32 steps at the program's code segment, u32 steps elsewhere, u16 that segment, u16 0
#   u16 x 32768: the steps at offsets 0, 1, ... 7FFFh (a count past FFFFh stays at FFFFh)

        .include "starting_a_program.inc"

        .code16
        .text
        .globl _start

_start:
        cld
        mov     $stack_top, %sp
        shrink_own_block stack_top
        jc      fail
        mov     $0x48, %ah                  # the counts: 64 KB of their own
        mov     $0x1000, %bx
        int     $0x21
        jc      fail
        mov     %ax, counts_segment
        mov     %ax, %es
        xor     %di, %di
        mov     $0x8000, %cx
        xor     %ax, %ax
        rep stosw
        push    %cs
        pop     %es

        take_program_command_line

        mov     $0x3501, %ax
        int     $0x21
        mov     %bx, old_trap
        mov     %es, old_trap + 2
        push    %cs
        pop     %es
        mov     $0x2501, %ax
        mov     $trap, %dx
        int     $0x21

        mov     %sp, saved_sp
        mov     $0x4b01, %ax
        mov     $program, %dx
        mov     $block, %bx
        int     $0x21
        jc      restore
        mov     $0x62, %ah                  # the program's PSP, now the current one
        int     $0x21
        mov     %bx, %es                    # it ends here (its PSP's terminate address)
        movw    $ended, %es:0x0a
        movw    %cs, %es:0x0c
        cli
        mov     block + 16, %ss             # its stack, with the initial AX on top
        mov     block + 14, %sp
        sti
        pop     %ax
        pushf
        pop     %ax
        or      $0x100, %ax                 # the trap flag
        push    %ax
        pushw   block + 20                  # CS:IP of its first instruction
        pushw   block + 18
        mov     %bx, %ds
        mov     %bx, %es
        xor     %ax, %ax
        iret

ended:
        back_from_the_program
        pushf
        pop     %ax
        and     $0xfeff, %ax
        push    %ax
        popf
restore:
        push    %ds
        lds     old_trap, %dx
        mov     $0x2501, %ax
        int     $0x21
        pop     %ds

        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $out_name, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     $12, %cx
        mov     $header, %dx
        int     $0x21
        push    %ds
        mov     counts_segment, %ds
        xor     %dx, %dx
        mov     $0x8000, %cx
        mov     $0x40, %ah
        int     $0x21
        mov     $0x8000, %dx
        mov     $0x8000, %cx
        mov     $0x40, %ah
        int     $0x21
        pop     %ds
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21
fail:
        mov     $0x4cff, %ax
        int     $0x21

# Interrupt 01h: [BP+2] the interrupted IP, [BP+4] its CS.
trap:
        push    %bp
        mov     %sp, %bp
        push    %ax
        push    %bx
        push    %ds
        mov     4(%bp), %ax
        cmpw    $0, %cs:code_segment
        jne     1f
        mov     %ax, %cs:code_segment
1:      cmp     %cs:code_segment, %ax
        jne     2f
        addl    $1, %cs:own_steps
        mov     2(%bp), %bx
        test    $0x8000, %bx
        jnz     3f
        shl     $1, %bx
        mov     %cs:counts_segment, %ds
        addw    $1, (%bx)
        jnc     3f
        decw    (%bx)
        jmp     3f
2:      addl    $1, %cs:other_steps
3:      pop     %ds
        pop     %bx
        pop     %ax
        pop     %bp
        iret

out_name:
        .asciz  "C:\\TRACE.BIN"

        .data
        .balign 4
header:
own_steps:      .long 0
other_steps:    .long 0
code_segment:   .word 0
                .word 0
counts_segment: .word 0
old_trap:       .long 0
saved_sp:       .word 0
# The parameter block of 4B01h: environment (0: a copy of ours), tail, two FCBs, then what DOS
# fills in: SP, SS, IP, CS of the loaded program.
block:          .word 0, 0, 0, 0, 0, 0, 0
                .word 0, 0, 0, 0
fcb:            .fill 16, 1, 0

        .bss
program:        .fill 128, 1, 0
tail:           .fill 130, 1, 0
                .fill 256, 1, 0
stack_top:
