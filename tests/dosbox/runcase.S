# RUNCASE.COM: runs one test case of VORDAXIL.EXE inside DOSBox and records what it did.
#
#   RUNCASE n      reads D:\CASEn.IN, starts C:\VORDAXIL.EXE, writes D:\CASEn.RES
#
# The harness mounts every case's own folder as drive C: and keeps its own files (this program,
# the batch file, CASEn.*) on drive D:, so a case sees on C: only what it laid there.
# RUNCASE writes to standard output only when a case with the console asks (flag bit 2): the
# harness may redirect it to capture the tool's.
#
# D:\CASEn.IN, little-endian:
#   0   u8   flags: bit 0 switch Ctrl-Break checking on first (3301h), bit 1 set up the screen,
#            bit 2 write "LINE AFTER THE RUN" CR LF to standard output (09h) after the child
#   1   u8   video mode for the screen set-up (3, or 7 for the monochrome screen at B000h)
#   2   u8   attribute of the blanks the screen is filled with, and of the rows below
#   3   u8   cursor row, 0-based          4   u8   cursor column, 0-based
#   5   u8   R, rows of text              6   u8   K, keys to feed
#   7   u8   T, bytes of the command tail (0 to 126)
#   8   u16  E, bytes of environment strings
#   10  T bytes: the command tail, without its count byte and closing CR (RUNCASE adds both)
#       E bytes: environment strings, each "NAME=value" and a NUL; a name given here replaces
#            the string of the same name that RUNCASE's own environment holds (under DOSBox
#            COMSPEC=Z:\COMMAND.COM and PATH=Z:\); a name without "=" only removes that string
#       K words: the keys, low byte the character, high byte the scan code
#       R rows: u8 length L (at most 80), L bytes written from column 0 of rows 0, 1, ...
#
# D:\CASEn.RES: the record `result` below, RES_SIZE bytes.
#
# Keys: the tool empties the type-ahead buffer before it reads its key, so keys cannot be
# placed in advance. RUNCASE hooks int 16h while the child runs: whenever someone asks int 16h
# for a key (function 00h or 10h; DOSBox's console device reads keys that way) and the buffer
# is empty, the next key of the case is put into the BIOS buffer first. A flush finds nothing,
# a read gets exactly the next key. When the case has no key left, an emergency key is fed
# (CR, then "EXIT" CR, and so on, at most 64), so a run that waits longer than the case meant
# still ends; `keys_forced` tells the harness.
#
# Terminate: int 20h and int 21h function 00h are hooked too, so that the record tells an end
# through DOS 1's terminate from an end through 4Ch.

        .code16
        .text
        .globl _start

        IN_MAX    = 8192
        ENV_MAX   = 8192
        STACK_SIZE = 1024

_start:
        cld
        mov     $stack_top, %sp
        mov     $bss_start, %di             # DOS does not clear what lies past the file
        mov     $bss_end, %cx
        sub     %di, %cx
        xor     %al, %al
        rep stosb

        mov     $(bss_end + 15), %bx        # give back all memory but our own segment part
        shr     $4, %bx
        mov     $0x4a, %ah
        int     $0x21

        call    make_names
        call    read_case
        jc      fail

        call    set_up_screen
        call    build_env
        call    build_tail

        # Ctrl-Break checking: remember it, switch it on when the case asks, record it
        mov     $0x3300, %ax
        int     $0x21
        mov     %dl, break_original
        testb   $1, case_flags
        jz      1f
        mov     $0x3301, %ax
        mov     $1, %dl
        int     $0x21
1:      mov     $0x3300, %ax
        int     $0x21
        mov     %dl, res_break_before

        mov     $res_vectors_before, %di
        call    record_vectors

        call    hook
        call    run_child
        # the vectors before unhooking: the hooks are not among the recorded ones
        mov     $res_vectors_after, %di
        call    record_vectors
        call    unhook

        mov     $0x3300, %ax
        int     $0x21
        mov     %dl, res_break_after

        testb   $4, case_flags
        jz      1f
        mov     $line_after, %dx
        mov     $0x09, %ah
        int     $0x21
1:      call    record_screen
        call    count_keys
        call    restore_machine

        mov     $0x3301, %ax
        mov     break_original, %dl
        int     $0x21

        mov     keys_fed, %ax
        mov     %ax, res_keys_fed
        mov     keys_forced, %ax
        mov     %ax, res_keys_forced
        mov     term_dos1, %al
        mov     %al, res_term_dos1

        call    write_result
        jc      fail
        mov     $0x4c00, %ax
        int     $0x21
fail:
        mov     $0x4cf0, %ax
        int     $0x21

# ---------------------------------------------------------------------------------------------
# The file names from the command tail: the first run of digits, at most 4 of them.
make_names:
        mov     $0x81, %si
        mov     $name_in + 7, %di           # after "D:\CASE"
        mov     $name_res + 7, %bx
        xor     %cx, %cx
1:      lodsb
        cmp     $0x0d, %al
        je      3f
        cmp     $'0', %al
        jb      2f
        cmp     $'9', %al
        ja      2f
        stosb
        mov     %al, (%bx)
        inc     %bx
        inc     %cx
        cmp     $4, %cx
        je      3f
        jmp     1b
2:      test    %cx, %cx
        jnz     3f
        cmp     $0x100, %si
        jb      1b
3:      mov     $ext_in, %si                # ".IN", 0
        mov     $4, %cx
        rep movsb
        mov     %bx, %di
        mov     $ext_res, %si               # ".RES", 0
        mov     $5, %cx
        rep movsb
        ret

# Reads the case file and sets the pointers into it. Carry on failure.
read_case:
        mov     $0x3d00, %ax
        mov     $name_in, %dx
        int     $0x21
        jc      9f
        mov     %ax, %bx
        mov     $0x3f, %ah
        mov     $IN_MAX, %cx
        mov     $inbuf, %dx
        int     $0x21
        pushf
        mov     $0x3e, %ah
        int     $0x21
        popf
        jc      9f
        mov     $inbuf, %si
        lodsb
        mov     %al, case_flags
        lodsb
        mov     %al, case_mode
        lodsb
        mov     %al, case_attribute
        lodsb
        mov     %al, case_row
        lodsb
        mov     %al, case_column
        lodsb
        mov     %al, case_rows
        lodsb
        xor     %ah, %ah
        mov     %ax, keys_total
        lodsb
        mov     %ax, tail_length
        lodsw
        mov     %ax, env_length
        mov     %si, tail_ptr
        add     tail_length, %si
        mov     %si, env_ptr
        add     env_length, %si
        mov     %si, keys_ptr
        add     keys_total, %si
        add     keys_total, %si
        mov     %si, rows_ptr
        clc
9:      ret

# Screen set-up: mode set (which also clears what DOSBox left there), blanks in the case's
# attribute, the rows of text, the cursor.
set_up_screen:
        testb   $2, case_flags
        jz      9f
        xor     %ah, %ah
        mov     case_mode, %al
        int     $0x10
        mov     $0x0f, %ah                  # what the machine made of it
        int     $0x10
        mov     %al, res_setup_mode
        mov     $0xb800, %ax
        cmpb    $7, case_mode
        jne     1f
        mov     $0xb000, %ax
1:      mov     %ax, %es
        xor     %di, %di
        mov     case_attribute, %ah
        mov     $0x20, %al
        mov     $2000, %cx
        rep stosw
        mov     rows_ptr, %si
        xor     %dx, %dx                    # dx: offset of the row in display memory
        movzbw  case_rows, %bx
2:      test    %bx, %bx
        jz      4f
        lodsb
        movzbw  %al, %cx
        mov     %dx, %di
        mov     case_attribute, %ah
3:      jcxz    5f
        lodsb
        stosw
        dec     %cx
        jmp     3b
5:      add     $160, %dx
        dec     %bx
        jmp     2b
4:      push    %cs
        pop     %es
        mov     $0x02, %ah
        xor     %bh, %bh
        mov     case_row, %dh
        mov     case_column, %dl
        int     $0x10
9:      ret

# The child's environment: RUNCASE's own strings, minus those whose name the case gives again,
# then the case's strings, the closing empty string, and the program name (DOS 3 and later).
build_env:
        mov     $envbuf, %di
        mov     0x2c, %ax
        test    %ax, %ax
        jz      5f
        mov     %ax, %fs
        xor     %si, %si
1:      cmpb    $0, %fs:(%si)
        je      5f
        mov     %di, %bx                    # start of this string in envbuf
2:      movb    %fs:(%si), %al
        inc     %si
        stosb
        test    %al, %al
        jnz     2b
        call    overridden
        jnc     1b
        mov     %bx, %di                    # the case gives this name: drop ours
        jmp     1b
5:      mov     env_ptr, %si                # the case's strings, but not the removals
        mov     %si, %dx
        add     env_length, %dx
6:      cmp     %dx, %si
        jae     8f
        mov     %si, %bx
7:      lodsb
        cmp     $'=', %al
        je      4f
        test    %al, %al
        jnz     7b
        jmp     6b                          # no "=": a name to remove, already dropped
4:      mov     %bx, %si
3:      lodsb
        stosb
        test    %al, %al
        jnz     3b
        jmp     6b
8:      xor     %al, %al
        stosb
        mov     $1, %ax
        stosw
        mov     $program, %si
9:      lodsb
        stosb
        test    %al, %al
        jnz     9b
        mov     $envbuf, %ax
        shr     $4, %ax
        mov     %cs, %dx
        add     %dx, %ax
        mov     %ax, exec_env
        ret

# Carry when a case string has the same name (up to and with "=") as the string at BX, or is
# that name alone (a string without "=", which removes it).
overridden:
        push    %si
        push    %di
        mov     env_ptr, %si
        mov     %si, %dx
        add     env_length, %dx             # dx: end of the case strings
1:      cmp     %dx, %si
        jae     8f
        mov     %bx, %di
2:      lodsb
        test    %al, %al
        jnz     3f
        cmpb    $'=', (%di)                 # the name alone: a removal
        je      7f
        jmp     1b
3:      cmp     (%di), %al
        jne     4f
        inc     %di
        cmp     $'=', %al
        je      7f
        jmp     2b
4:      test    %al, %al                    # skip the rest of this case string
        jz      1b
        lodsb
        jmp     4b
7:      stc
        jmp     9f
8:      clc
9:      pop     %di
        pop     %si
        ret

# The command tail (count byte, bytes, CR) and the two FCBs parsed from it, as a shell does.
build_tail:
        mov     tail_length, %cx
        mov     $tailbuf, %di
        mov     %cl, %al
        stosb
        mov     tail_ptr, %si
        rep movsb
        movb    $0x0d, %al
        stosb
        mov     $tailbuf + 1, %si
        mov     $fcb1, %di
        mov     $0x2901, %ax
        int     $0x21
        mov     $fcb2, %di
        mov     $0x2901, %ax
        int     $0x21
        mov     %cs, %ax
        mov     %ax, exec_tail + 2
        mov     %ax, exec_fcb1 + 2
        mov     %ax, exec_fcb2 + 2
        ret

# Stores the vectors of `vector_list` and the doubleword at 0000:0512h at DI.
record_vectors:
        xor     %ax, %ax
        mov     %ax, %fs
        mov     $vector_list, %si
        mov     $VECTOR_COUNT, %cx
1:      lodsb
        movzbw  %al, %bx
        shl     $2, %bx
        mov     %fs:(%bx), %eax
        stosl
        loop    1b
        mov     %fs:0x512, %eax
        stosl
        ret

# Puts the recorded vectors and 0000:0512h back as they were before the child, so that a
# faulty run does not spoil the cases after it.
restore_machine:
        xor     %ax, %ax
        mov     %ax, %es
        mov     $vector_list, %si
        mov     $res_vectors_before, %dx
        mov     $VECTOR_COUNT, %cx
        cli
1:      lodsb
        movzbw  %al, %di
        shl     $2, %di
        xchg    %dx, %si
        lodsl
        xchg    %dx, %si
        mov     %eax, %es:(%di)
        loop    1b
        mov     %dx, %si
        lodsl
        mov     %eax, %es:0x512
        # leave no key behind for the next case
        mov     $0x40, %ax
        mov     %ax, %es
        mov     %es:0x1c, %ax
        mov     %ax, %es:0x1a
        sti
        push    %cs
        pop     %es
        ret

# Hooks of int 16h, 20h and 21h while the child runs.
hook:
        xor     %ax, %ax
        mov     %ax, %es
        cli
        mov     %es:0x16*4, %eax
        mov     %eax, old16
        mov     %es:0x20*4, %eax
        mov     %eax, old20
        mov     %es:0x21*4, %eax
        mov     %eax, old21
        movw    $keyboard_hook, %es:0x16*4
        mov     %cs, %es:0x16*4+2
        movw    $int20_hook, %es:0x20*4
        mov     %cs, %es:0x20*4+2
        movw    $int21_hook, %es:0x21*4
        mov     %cs, %es:0x21*4+2
        sti
        push    %cs
        pop     %es
        ret

unhook:
        xor     %ax, %ax
        mov     %ax, %es
        cli
        mov     old16, %eax
        mov     %eax, %es:0x16*4
        mov     old20, %eax
        mov     %eax, %es:0x20*4
        mov     old21, %eax
        mov     %eax, %es:0x21*4
        sti
        push    %cs
        pop     %es
        ret

# 4B00h with the stack saved where CS reaches it; then 4Dh.
run_child:
        mov     %sp, %cs:saved_sp
        mov     %ss, %cs:saved_ss
        mov     $program, %dx
        mov     $exec_block, %bx
        mov     $0x4b00, %ax
        int     $0x21
        cli
        mov     %cs:saved_ss, %ss
        mov     %cs:saved_sp, %sp
        sti
        push    %cs
        pop     %ds
        push    %cs
        pop     %es
        cld
        jc      1f
        mov     $0x4d, %ah
        int     $0x21
        mov     %ax, res_exit
        ret
1:      movb    $1, res_exec_failed
        mov     %ax, res_exec_error
        ret

# Screen cells, video mode, cursor.
record_screen:
        mov     $0x0f, %ah
        int     $0x10
        mov     %al, res_mode
        mov     %ah, res_columns
        mov     %bh, res_page
        mov     $0x03, %ah
        int     $0x10
        mov     %dx, res_cursor
        mov     %cx, res_shape
        push    %ds
        mov     $0xb800, %ax
        cmpb    $7, res_mode
        jne     1f
        mov     $0xb000, %ax
1:      mov     %ax, %ds
        xor     %si, %si
        mov     $res_screen, %di
        mov     $2000, %cx
        rep movsw
        pop     %ds
        ret

# Keys waiting in the BIOS buffer.
count_keys:
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     0x1c, %ax
        sub     0x1a, %ax
        jae     1f
        add     0x82, %ax
        sub     0x80, %ax
1:      shr     $1, %ax
        pop     %ds
        mov     %ax, res_keys_left
        ret

write_result:
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $name_res, %dx
        int     $0x21
        jc      9f
        mov     %ax, %bx
        mov     $0x40, %ah
        mov     $RES_SIZE, %cx
        mov     $result, %dx
        int     $0x21
        pushf
        mov     $0x3e, %ah
        int     $0x21
        popf
9:      ret

# ---------------------------------------------------------------------------------------------
# Interrupt handlers. DS is the interrupted program's; everything of ours goes through CS.

keyboard_hook:
        cmp     $0x00, %ah
        je      1f
        cmp     $0x10, %ah
        je      1f
        ljmpw   *%cs:old16
1:      push    %ax
        push    %bx
        push    %si
        push    %ds
        mov     $0x40, %ax
        mov     %ax, %ds
        mov     0x1a, %ax
        cmp     0x1c, %ax
        jne     9f                          # a key is waiting: the BIOS gives that one
        mov     %cs:keys_fed, %si
        cmp     %cs:keys_total, %si
        jae     5f
        incw    %cs:keys_fed
        shl     $1, %si
        add     %cs:keys_ptr, %si
        mov     %cs:(%si), %ax
        jmp     6f
5:      mov     %cs:keys_forced, %si
        cmp     $64, %si
        jae     9f
        incw    %cs:keys_forced
        and     $7, %si
        shl     $1, %si
        mov     %cs:forced_keys(%si), %ax
6:      mov     0x1c, %bx
        mov     %ax, (%bx)
        add     $2, %bx
        cmp     0x82, %bx
        jb      7f
        mov     0x80, %bx
7:      mov     %bx, 0x1c
9:      pop     %ds
        pop     %si
        pop     %bx
        pop     %ax
        ljmpw   *%cs:old16

int20_hook:
        movb    $1, %cs:term_dos1
        ljmpw   *%cs:old20

int21_hook:
        cmp     $0x4c, %ah
        je      1f
        cmp     $0x31, %ah
        je      1f
        test    %ah, %ah
        jnz     2f
        movb    $1, %cs:term_dos1
        jmp     2f
1:      movb    $0, %cs:term_dos1
2:      ljmpw   *%cs:old21

# ---------------------------------------------------------------------------------------------
        .data
name_in:        .ascii "D:\\CASE"
                .space 9
name_res:       .ascii "D:\\CASE"
                .space 10
ext_in:         .asciz ".IN"
ext_res:        .asciz ".RES"
program:        .asciz "C:\\VORDAXIL.EXE"
line_after:     .ascii "LINE AFTER THE RUN\r\n$"
vector_list:    .byte 0x00, 0x04, 0x08, 0x09, 0x1c, 0x24, 0xef, 0xf0
VECTOR_COUNT = . - vector_list
forced_keys:    .word 0x1c0d, 0x1245, 0x2d58, 0x1749, 0x1454, 0x1c0d, 0x1c0d, 0x1c0d
fcb1:           .byte 0
                .ascii "           "
                .space 24
fcb2:           .byte 0
                .ascii "           "
                .space 24
exec_block:
exec_env:       .word 0
exec_tail:      .word tailbuf, 0
exec_fcb1:      .word fcb1, 0
exec_fcb2:      .word fcb2, 0

# The result record, written to CASEn.RES as it stands.
        .balign 4
result:
                .ascii "RCR1"               # 0   format mark
res_exec_failed: .byte 0                    # 4   1: 4B00h failed
res_term_dos1:  .byte 0                     # 5   1: the last terminate was int 20h or 21h/00h
res_exec_error: .word 0                     # 6   DOS error of 4B00h
res_exit:       .word 0                     # 8   4Dh: AL exit code, AH termination type
res_break_before: .byte 0                   # 10  33h state before the child
res_break_after: .byte 0                    # 11  33h state after it
res_mode:       .byte 0                     # 12  video mode after (0Fh)
res_columns:    .byte 0                     # 13  columns after (0Fh)
res_page:       .byte 0                     # 14  active page after (0Fh)
res_setup_mode: .byte 0                     # 15  video mode right after the screen set-up
res_cursor:     .word 0                     # 16  10h/03h DX: row high, column low
res_shape:      .word 0                     # 18  10h/03h CX: start line high, end line low
res_keys_left:  .word 0                     # 20  keys in the BIOS buffer after the child
res_keys_fed:   .word 0                     # 22  keys of the case that were fed
res_keys_forced: .word 0                    # 24  emergency keys fed
                .word 0                     # 26
res_vectors_before: .space 36               # 28  00 04 08 09 1C 24 EF F0, then 0000:0512h
res_vectors_after:  .space 36               # 64
res_screen:     .space 4000                 # 100 80x25 cells from B800h (B000h in mode 7)
RES_SIZE = . - result

# ---------------------------------------------------------------------------------------------
        .bss
        .balign 16
envbuf:         .space ENV_MAX
inbuf:          .space IN_MAX
tailbuf:        .space 130
saved_sp:       .space 2
saved_ss:       .space 2
old16:          .space 4
old20:          .space 4
old21:          .space 4
case_flags:     .space 1
case_mode:      .space 1
case_attribute: .space 1
case_row:       .space 1
case_column:    .space 1
case_rows:      .space 1
break_original: .space 1
term_dos1:      .space 1
keys_total:     .space 2
keys_fed:       .space 2
keys_forced:    .space 2
tail_length:    .space 2
env_length:     .space 2
tail_ptr:       .space 2
env_ptr:        .space 2
keys_ptr:       .space 2
rows_ptr:       .space 2
        .balign 2
                .space STACK_SIZE
stack_top:
