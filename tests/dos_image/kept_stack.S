# KEPTSTK.COM: how deep VORDAXIL.EXE's kept stack goes, in DOSBox. It fills the kept stack with
# a pattern (byte at offset o: the low byte of o XOR A5h), stays resident with a hook of interrupt
# 21h that leads the tool down one of its deep paths, and at the tool's 4Ch finds the lowest
# offset whose byte no longer holds the pattern.
#
#   FILL cccc llll   Started by the tool as its command interpreter (COMSPEC); cccc the tool's
#                    code paragraphs, llll the lowest offset of its kept stack (hexadecimal). Fills
#                    from llll up to the stack pointer DOS keeps in the tool's PSP (2Eh) for the
#                    exec's return (what DOS saved above it stays) and stays resident: the tool
#                    takes everything back after the child and ends with its exit code, 0.
#   EXEC llll nnnn   Started before the tool; llll the kept stack's lowest offset. At the nnnnth
#                    load and execute (4B00h) it fills from llll up to the caller's stack pointer
#                    in the caller's stack segment (the tool's data segment) and fails the call
#                    with error 8: the tool reports "Out of memory" from the kept stack, after
#                    the child's call, and ends from there.
#   CRIT llll hhhh nnnn  Started before the tool; llll and hhhh the kept stack's lowest offset and
#                    its top. At the tool's nnnnth read of a file (3Fh, a handle above 4) it fills
#                    that range in the caller's data segment and raises a critical error (24h,
#                    "not ready" on a disk), which the tool's handler takes on the kept stack
#                    from its top; the next write of a file fails with error 5: the flush of the
#                    script file on the way to the end fails and is reported in turn.
#   READ             Afterwards: finds the resident copy through vector 21h, puts the vector
#                    back and writes C:\KEPTSTK.TXT, "wwww tttt" and CR LF (hexadecimal): the
#                    lowest offset no longer holding the pattern (tttt when every byte does) and
#                    the top of the filled range.
# Exit code 0, or 1 when it cannot do its part (READ: also when the tool never ended through 4Ch
# with the range filled).

        .code16
        .text
        .globl _start

        PATTERN = 0xA5

_start:
        cld
        mov     $stack_top, %sp
        mov     $0x81, %si
1:      cmpb    $0x0d, (%si)            # the first "FILL" or "READ" in the tail
        je      fail
        cmp     $0xfc, %si
        jae     fail
        cmpl    $0x4c4c4946, (%si)      # "FILL"
        je      fill
        cmpl    $0x44414552, (%si)      # "READ"
        je      read
        cmpl    $0x54495243, (%si)      # "CRIT"
        je      crit
        cmpl    $0x43455845, (%si)      # "EXEC"
        je      exec
        inc     %si
        jmp     1b

fail:   mov     $0x4c01, %ax
        int     $0x21

# ---------------------------------------------------------------------------------------------
fill:
        add     $4, %si
        call    parse_hex
        mov     %ax, %bp                # code paragraphs
        call    parse_hex
        mov     %ax, fill_low
        mov     0x16, %es               # the parent's PSP: the tool's
        mov     %es:0x2e, %cx           # SS:SP that DOS keeps for the exec's return, its
        mov     %es:0x30, %dx           # registers below the interrupt's frame
        mov     %es, %ax
        add     $0x10, %ax              # the tool's code segment
        add     %bp, %ax                # its data segment
        cmp     %ax, %dx
        jne     fail
        mov     %ax, parent_data
        mov     %cx, fill_top
        mov     %ax, %es
        mov     fill_low, %di
        cmp     %cx, %di
        jae     fail
2:      mov     %di, %ax
        xor     $PATTERN, %al
        stosb
        cmp     %cx, %di
        jb      2b
        push    %ds
        pop     %es

        jmp     stay_resident

exec:
        add     $4, %si
        call    parse_hex
        mov     %ax, fill_low
        call    parse_hex
        mov     %ax, execs_left
        movb    $1, exec_state
        jmp     stay_resident

crit:
        add     $4, %si
        call    parse_hex
        mov     %ax, fill_low
        call    parse_hex
        mov     %ax, fill_top
        call    parse_hex
        mov     %ax, reads_left
        movb    $1, write_state

stay_resident:
        mov     $0x3521, %ax
        int     $0x21
        mov     %bx, old_21
        mov     %es, old_21 + 2
        mov     $hook, %dx
        mov     $0x2521, %ax
        int     $0x21
        mov     $(bss_end + 15), %dx    # the whole image stays: the hook and the record
        shr     $4, %dx
        mov     $0x3100, %ax
        int     $0x21

# Interrupt 21h while resident.
hook:
        cmp     $0x4c, %ah
        je      at_end
        cmp     $0x4b, %ah
        je      at_exec
        cmp     $0x3f, %ah
        je      at_read
        cmp     $0x40, %ah
        je      at_write
chain:  ljmp    *%cs:old_21

at_exec:
        cmp     $0x00, %al
        jne     chain
        cmpb    $1, %cs:exec_state
        jne     chain
        decw    %cs:execs_left
        jnz     chain
        movb    $2, %cs:exec_state
        mov     %ss, %cs:parent_data    # the tool's stack lies in its data segment
        push    %es
        push    %di
        push    %cx
        push    %ss
        pop     %es
        mov     %cs:fill_low, %di
        mov     %sp, %cx                # what lies below the stack pointer is free
        mov     %cx, %cs:fill_top
15:     mov     %di, %ax
        xor     $PATTERN, %al
        stosb
        cmp     %cx, %di
        jb      15b
        pop     %cx
        pop     %di
        pop     %es
        mov     $8, %ax
        jmp     failed

at_read:
        cmp     $4, %bx
        jbe     chain
        cmpb    $1, %cs:write_state
        jne     chain
        decw    %cs:reads_left
        jnz     chain
        movb    $2, %cs:write_state
        mov     %ds, %cs:parent_data    # the tool's data segment
        push    %ds
        pop     %es
        mov     %cs:fill_low, %di
        mov     %cs:fill_top, %cx
12:     mov     %di, %ax
        xor     $PATTERN, %al
        stosb
        cmp     %cx, %di
        jb      12b
        mov     $0x0002, %ax            # AH: a read on a disk; AL: drive C
        mov     $0x0002, %di            # not ready
        int     $0x24                   # the tool's handler does not return

at_write:
        cmp     $4, %bx
        jbe     chain
        test    %cx, %cx
        jz      chain
        cmpb    $2, %cs:write_state
        jne     chain
failing_write:
        movb    $3, %cs:write_state
        mov     $5, %ax
failed: push    %bp
        mov     %sp, %bp
        orb     $1, 6(%bp)              # carry set in the caller's flags
        pop     %bp
        iret

# The tool's end: the filled range read back while the tool's memory is still its own.
at_end:
        cmpw    $0, %cs:parent_data
        je      chain
        cmpb    $0, %cs:scanned
        jne     chain
        movb    $1, %cs:scanned
        push    %ax
        push    %si
        push    %cx
        push    %es
        mov     %cs:parent_data, %es
        mov     %cs:fill_low, %si
        mov     %cs:fill_top, %cx
13:     cmp     %cx, %si
        jae     14f
        mov     %si, %ax
        xor     $PATTERN, %al
        cmp     %es:(%si), %al
        jne     14f
        inc     %si
        jmp     13b
14:     mov     %si, %cs:lowest_written
        pop     %es
        pop     %cx
        pop     %si
        pop     %ax
        jmp     chain

# ---------------------------------------------------------------------------------------------
read:
        mov     $0x3521, %ax
        int     $0x21                   # ES: the resident copy, if the hook is in place
        cmp     $hook, %bx
        jne     fail
        cmpl    $0x4b505453, %es:signature  # "STPK"
        jne     fail
        push    %ds
        lds     %es:old_21, %dx
        mov     $0x2521, %ax
        int     $0x21
        pop     %ds
        cmpb    $0, %es:scanned
        je      fail
        mov     %es:fill_top, %ax
        mov     %ax, fill_top
        mov     %es:lowest_written, %ax
        push    %ds
        pop     %es
        mov     $text, %di
        call    put_hex
        mov     fill_top, %ax
        mov     $text + 5, %di
        call    put_hex

        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $result_name, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     $text_end - text, %cx
        mov     $text, %dx
        int     $0x21
        jc      fail
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

# AX the hexadecimal number at SI, past any blanks before it; SI after its digits.
parse_hex:
        xor     %dx, %dx
6:      cmpb    $' ', (%si)
        jne     7f
        inc     %si
        jmp     6b
7:      mov     (%si), %al
        sub     $'0', %al
        cmp     $9, %al
        jbe     8f
        sub     $'A' - '0' - 10, %al
        cmp     $10, %al
        jb      9f
        cmp     $15, %al
        ja      9f
8:      shl     $4, %dx
        or      %al, %dl
        inc     %si
        jmp     7b
9:      mov     %dx, %ax
        ret

# AX as four hexadecimal digits at DI.
put_hex:
        mov     $4, %cx
10:     rol     $4, %ax
        mov     %al, %dl
        and     $0x0f, %dl
        add     $'0', %dl
        cmp     $'9', %dl
        jbe     11f
        add     $'A' - '0' - 10, %dl
11:     mov     %dl, (%di)
        inc     %di
        loop    10b
        ret

signature:      .ascii  "STPK"
old_21:         .word   0, 0
parent_data:    .word   0
fill_low:       .word   0
fill_top:       .word   0
lowest_written: .word   0
reads_left:     .word   0
execs_left:     .word   0
exec_state:     .byte   0               # EXEC: 1 armed, 2 the call failed
write_state:    .byte   0               # CRIT: 1 armed, 2 the critical error raised, 3 done
scanned:        .byte   0
result_name:    .asciz  "C:\\KEPTSTK.TXT"
text:           .ascii  "0000 0000\r\n"
text_end:

        .bss
        .space  256
stack_top:
