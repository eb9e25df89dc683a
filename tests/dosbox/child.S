# CHILD.COM: a stand-in interpreter (or COMSPEC) for the launch tests under DOSBox.
#
# It appends one record to C:\CHILD.LOG and ends with the exit code named in its command tail:
# the decimal number after the first "/E" (or "/e"), modulo 256; 0 when there is none.
#
# Record, little-endian:
#   u16  n, then n bytes: the command tail exactly, from its count byte (PSP offset 80h) to its
#        closing CR included; when no CR comes before offset 100h, up to offset FFh
#   u16  m, then m bytes: the content of C:\VORDAX.OUT; m = FFFFh (and no bytes) when the file
#        does not exist; at most the first OUT_MAX bytes
#   u16  the largest free memory block in paragraphs (48h with BX = FFFFh), measured after this
#        program has shrunk its own block to its minimum, so it tells how much memory the
#        programs above gave up for their child
#   u8   the exit code this program ends with
#
# With "/T" (or "/t") in its tail it ends staying resident through 31h, with that exit code,
# keeping its whole block (PSP, image and stack); with "/K" through 27h, which has no exit code:
# 0, and the record says so. Either leaves its block above the program that started it.

        .code16
        .text
        .globl _start

        OUT_MAX = 0xC000

_start:
        cld
        mov     $stack_top, %sp
        mov     $bss_start, %di
        mov     $bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        mov     $(bss_end + 15), %bx
        shr     $4, %bx
        mov     $0x4a, %ah
        int     $0x21
        mov     $0x48, %ah
        mov     $0xffff, %bx
        int     $0x21
        mov     %bx, largest

        # the tail: count byte through the first CR
        mov     $0x81, %si
1:      cmpb    $0x0d, (%si)
        je      2f
        inc     %si
        cmp     $0x100, %si
        jb      1b
        dec     %si
2:      inc     %si
        sub     $0x80, %si
        mov     %si, tail_bytes

        call    find_exit_code
        mov     $'k', %bl
        call    has_option
        jnc     1f
        movb    $0, exit_code
        movb    $1, keeps_27h
1:

        # the log: open for writing, or create it, and go to its end
        mov     $0x3d01, %ax
        mov     $log_name, %dx
        int     $0x21
        jnc     3f
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $log_name, %dx
        int     $0x21
        jc      fail
3:      mov     %ax, log
        mov     %ax, %bx
        mov     $0x4202, %ax
        xor     %cx, %cx
        xor     %dx, %dx
        int     $0x21

        mov     $tail_bytes, %dx
        mov     $2, %cx
        call    put
        mov     $0x80, %dx
        mov     tail_bytes, %cx
        call    put

        call    copy_script

        mov     $largest, %dx
        mov     $2, %cx
        call    put
        mov     $exit_code, %dx
        mov     $1, %cx
        call    put

        mov     $0x3e, %ah
        mov     log, %bx
        int     $0x21
        cmpb    $0, keeps_27h
        jne     stay_27h
        mov     $'t', %bl
        call    has_option
        jc      stay_31h
        mov     $0x4c, %ah
        mov     exit_code, %al
        int     $0x21
stay_31h:
        mov     $0x31, %ah
        mov     exit_code, %al
        mov     $(bss_end + 15), %dx
        shr     $4, %dx
        int     $0x21
stay_27h:
        mov     $bss_end, %dx
        int     $0x27
fail:
        mov     $0x4cff, %ax
        int     $0x21

# Writes CX bytes at DS:DX to the log.
put:
        mov     $0x40, %ah
        mov     log, %bx
        int     $0x21
        ret

# The length and bytes of C:\VORDAX.OUT, read into a memory block of its own.
copy_script:
        movw    $0xffff, out_length
        mov     $0x3d00, %ax
        mov     $out_name, %dx
        int     $0x21
        jc      8f
        mov     %ax, out_handle
        mov     $0x48, %ah
        mov     $(OUT_MAX / 16), %bx
        int     $0x21
        jnc     1f
        mov     $0x48, %ah                  # less memory than that: take what there is
        int     $0x21
        jc      7f
1:      mov     %ax, out_segment
        shl     $4, %bx
        jnz     2f
        dec     %bx
2:      mov     %bx, %cx                    # room in bytes (FFF0h at most)
        mov     out_handle, %bx
        push    %ds
        mov     out_segment, %ds
        xor     %dx, %dx
        mov     $0x3f, %ah
        int     $0x21
        pop     %ds
        jnc     3f
        xor     %ax, %ax
3:      mov     %ax, out_length
        mov     $out_length, %dx
        mov     $2, %cx
        call    put
        mov     out_length, %cx
        push    %ds
        mov     out_segment, %ds
        xor     %dx, %dx
        mov     $0x40, %ah
        mov     %cs:log, %bx
        int     $0x21
        pop     %ds
        mov     $0x49, %ah
        mov     out_segment, %es
        int     $0x21
        push    %cs
        pop     %es
7:      mov     $0x3e, %ah
        mov     out_handle, %bx
        int     $0x21
        cmpw    $0xffff, out_length
        jne     9f
        movw    $0, out_length              # opened but no memory: an empty copy
8:      mov     $out_length, %dx
        mov     $2, %cx
        call    put
9:      ret

# Whether the tail holds "/" and the letter in BL (lower case), in either case: CF set if so, SI
# at that "/", CX the tail's end.
has_option:
        mov     $0x81, %si
        mov     tail_bytes, %cx
        add     $0x80, %cx                  # cx: end of the tail
1:      mov     %si, %ax
        inc     %ax
        cmp     %cx, %ax
        jae     8f
        cmpb    $'/', (%si)
        jne     2f
        movb    1(%si), %al
        or      $0x20, %al
        cmp     %bl, %al
        je      9f
2:      inc     %si
        jmp     1b
8:      clc
        ret
9:      stc
        ret

# The number after the first "/E" of the tail.
find_exit_code:
        mov     $'e', %bl
        call    has_option
        jnc     9f
        add     $2, %si
        xor     %dl, %dl
4:      cmp     %cx, %si
        jae     8f
        lodsb
        sub     $'0', %al
        cmp     $9, %al
        ja      8f
        mov     %al, %bl
        mov     %dl, %al
        mov     $10, %ah
        mul     %ah
        add     %bl, %al
        mov     %al, %dl
        jmp     4b
8:      mov     %dl, exit_code
9:      ret

        .data
log_name:       .asciz "C:\\CHILD.LOG"
out_name:       .asciz "C:\\VORDAX.OUT"

        .bss
        .balign 2
tail_bytes:     .space 2
out_length:     .space 2
largest:        .space 2
log:            .space 2
out_handle:     .space 2
out_segment:    .space 2
exit_code:      .space 1
keeps_27h:      .space 1
        .balign 2
                .space 512
stack_top:
