# TICKS.COM: appends the BIOS tick count (the doubleword at 0040h:006Ch, 18.2 ticks a second)
# to C:\TICKS.LOG, four bytes little-endian, and ends with exit code 0. Run before and after a
# command in a batch file, it times the command inside DOS, without the start-up of DOSBox.

        .code16
        .text
        .globl _start

_start:
        cld
        mov     $stack_top, %sp
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        cli
        mov     0x6c, %ax
        mov     0x6e, %dx
        sti
        pop     %ds
        mov     %ax, ticks
        mov     %dx, ticks + 2

        mov     $0x3d01, %ax                # open for writing, or create
        mov     $log_name, %dx
        int     $0x21
        jnc     1f
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $log_name, %dx
        int     $0x21
        jc      fail
1:      mov     %ax, %bx
        mov     $0x4202, %ax                # to the end
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21
        mov     $0x40, %ah
        mov     $4, %cx
        mov     $ticks, %dx
        int     $0x21
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21
fail:
        mov     $0x4cff, %ax
        int     $0x21

        .data
log_name:       .asciz "C:\\TICKS.LOG"

        .bss
        .balign 2
ticks:          .space 4
                .space 256
stack_top:
