# TIMER.COM: runs one program and appends how long it took, in steps of the timer chip, to
# C:\TIMES.LOG. `TIMER PROG.EXE tail` starts PROG.EXE with the rest of the command line as its
# command tail.
#
# Channel 0 of the timer chip is set to mode 2 (rate generator, count 65536) before the start:
# its count then falls by one every 1/1,193,182 s and the BIOS tick comes when it wraps, so the
# tick count and the latched count together give the time to one step.
#
# Record, little-endian, 14 bytes:
#   u32 BIOS ticks, u16 latched count      before the program starts
#   u32 BIOS ticks, u16 latched count      after it ended
#   u16 the program's exit code and how it ended (4Dh), FFFFh when it could not be started

        .include "starting_a_program.inc"

        .code16
        .text
        .globl _start

_start:
        cld
        mov     $stack_top, %sp
        mov     $bss_start, %di             # DOS does not clear it
        mov     $bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb
        shrink_own_block bss_end

        take_program_command_line

        mov     $0x34, %al                  # channel 0, both bytes, mode 2
        out     %al, $0x43
        xor     %al, %al
        out     %al, $0x40
        out     %al, $0x40
        mov     $record, %di
        call    read_time

        mov     %sp, saved_sp
        mov     $0x4b00, %ax
        mov     $program, %dx
        mov     $block, %bx
        int     $0x21
        back_from_the_program
        pushf
        mov     $record + 6, %di
        call    read_time
        popf
        mov     $0xffff, %ax
        jc      6f
        mov     $0x4d, %ah
        int     $0x21
6:      mov     %ax, record + 12

        mov     $0x3d01, %ax                # open for writing, or create
        mov     $log_name, %dx
        int     $0x21
        jnc     7f
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $log_name, %dx
        int     $0x21
        jc      fail
7:      mov     %ax, %bx
        mov     $0x4202, %ax                # to the end
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21
        mov     $0x40, %ah
        mov     $14, %cx
        mov     $record, %dx
        int     $0x21
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21
fail:
        mov     $0x4cff, %ax
        int     $0x21

# The time into (DI): ticks, then the latched count. A tick whose interrupt is still waiting
# while the count has just wrapped is counted here.
read_time:
        push    %ds
        cli
        xor     %al, %al                    # latch channel 0
        out     %al, $0x43
        in      $0x40, %al
        mov     %al, %bl
        in      $0x40, %al
        mov     %al, %bh
        mov     $0x0a, %al                  # the interrupt controller's request register
        out     %al, $0x20
        in      $0x20, %al
        mov     %al, %cl
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     0x6c, %ax
        mov     0x6e, %dx
        sti
        pop     %ds
        test    $1, %cl
        jz      2f
        test    %bx, %bx
        jz      1f
        cmp     $0x8000, %bx
        jb      2f
1:      add     $1, %ax
        adc     $0, %dx
2:      mov     %ax, (%di)
        mov     %dx, 2(%di)
        mov     %bx, 4(%di)
        ret

        .data
log_name:       .asciz "C:\\TIMES.LOG"

        .bss
        .balign 2
saved_sp:       .space 2
record:         .space 14
block:          .space 14
fcb:            .space 37
program:        .space 128
tail:           .space 130
                .space 512
stack_top:
