# REFX.COM: the yardstick of the speed benchmark, a minimal extractor written by hand that does
# the tool's observable work on a batch file. Built with FIXED=1 (REFF.COM) it also does what the
# tool does around its work: the take-overs, their give-backs and the launch of the section's
# interpreter through COMSPEC; that build is the yardstick of the fixed cost of one run.
#
#   REFX NAME[TAG]   opens NAME.BAT, finds the first line that reads TAG once upper-cased and
#                    stripped of outer blanks, takes the two header lines (the next two non-empty
#                    lines; one without "=" ends the run with exit code 1, as the end of the file
#                    does), writes the lines that follow, each with CR LF, to C:\REFX.OUT up to
#                    a line that reads [ENDSCRIPT] (upper-cased and stripped) or the end of the
#                    file, and ends with exit code 0.
#   REFX /R NAME     only reads the file NAME in blocks of 512 bytes: DOSBox's charge for reading
#   REFX /W          only writes 1 MB to C:\CAL.OUT in blocks of 512 bytes: its charge for writing
#
# The line rules are the tool's: the data ends at the end of the file or its first Ctrl-Z; a CR
# ends a line and takes an LF right after it along; an LF is part of the line and so is a CR
# right after it; NULs are dropped. The file is read in blocks of 512 bytes, the script file
# written in blocks of 512 bytes. Lines may be up to 32 KB long.
#
# Looking for the tag line, a line whose first byte other than a blank or a NUL is neither the
# tag's first byte (upper-cased) nor a CR can never be the tag line: it is passed over with
# REPNE SCASB for its CR, the data's end in the block being known from one REPNE SCASB for a
# Ctrl-Z after each read. Every other line is gathered: a NUL sits after the bytes read, so
# LODSB runs over a line's plain bytes with one compare and no count, stopping at any byte of
# 1Ah or below (CR, LF, NUL, Ctrl-Z, other control bytes, the end of the bytes read); each run
# is then copied with REP MOVSB.
#
# Copying the script, the lines are taken from the block as runs: a line whose first byte is
# neither "[" nor a blank (the only lines that can be the end marker), that lies before the
# block's first NUL (one REPNE SCASB a block, when copying first looks at it) and ends in CR LF
# there, is its own output; such lines are found with one REPNE SCASB each for their CR and
# written with one REP MOVSB a run, up to the next other line or the block's end. Such a line
# that the block's end cuts goes into the run up to there and goes on in the next block (or,
# when the data ends there, gets its line end). Every other line is gathered as above; the rest
# of a line begun so is gathered too, and is never taken for the marker.
#
# FIXED=1 adds, in the tool's order: the divide, overflow and critical-error vectors (00h, 04h,
# 24h) taken over, the console probe (4400h on handles 1 and 0), the video state, the screen rows
# and the cursor (10h: 0Fh, 1130h, 03h), IRQ 2 unmasked on model FCh, EFh and F0h given the
# keyboard and timer vectors and 0000:0512h the timer-tick vector, Ctrl-Break checking off, the
# batch file opened by its full name (19h, 47h); then the header values kept, upper-cased, and
# the command tail "/C interpreter options C:\REFX.OUT" formed (NONE counts as empty); before
# the child the block shrunk, Ctrl-Break checking and the traps given back, 09h, 08h and 1Ch
# kept and set to what the tool found, EFh and F0h given back, the cursor shown with the normal
# shape (or hidden in a graphics mode), the first-use scroll when the cursor is on the last
# row; the three FCB parses (29h) and 4B00h of COMSPEC (\COMMAND.COM without it); after it EFh
# and F0h parked again, 08h, 1Ch and 09h put back, the traps, Ctrl-Break checking and the block
# taken again, 4Dh; at the end the cursor shape put back, 1Ch, 09h, EFh and F0h given back with
# IRQ 0 masked, Ctrl-Break checking and the traps given back. NO87's value is shown at start-up
# and after the child, as the tool does.

        .include "starting_a_program.inc"

        .code16
        .text
        .globl _start

        BUF_SIZE = 512
        CTRL_Z = 0x1a
        .ifndef FIXED
        FIXED = 0
        .endif

_start:
        cld
        mov     $stack_top, %sp
        mov     $0x81, %si
        call    skip_blanks
        .if FIXED
        movb    $0, taken
        .endif
        cmpw    $0x522f, (%si)              # "/R"
        je      read_only
        cmpw    $0x572f, (%si)              # "/W"
        je      write_only
        .if FIXED
        movw    $0, command_length
        call    take_over
        .endif

        mov     $name, %di                  # the name, up to the "["
1:      lodsb
        cmp     $'[', %al
        je      2f
        cmp     $0x0d, %al
        je      quiet
        stosb
        jmp     1b
2:      movl    $0x5441422e, (%di)          # ".BAT"
        movb    $0, 4(%di)
        dec     %si
        mov     $tag, %di                   # the tag, from the "[" on, upper-cased
3:      lodsb
        cmp     $0x0d, %al
        je      4f
        call    upper
        stosb
        jmp     3b
4:      cmp     $tag, %di                   # less its trailing blanks
        je      5f
        cmpb    $' ', -1(%di)
        jne     5f
        dec     %di
        jmp     4b
5:      sub     $tag, %di
        mov     %di, tag_length

        .if FIXED
        call    full_name
        mov     $full, %dx
        .else
        mov     $name, %dx
        .endif
        mov     $0x3d00, %ax
        int     $0x21
        jc      fail
        mov     %ax, in_handle
        movb    $0, phase
        movb    $0, at_end
        movb    $0, pending
        movb    $0, no_marker
        movw    $0, out_count
        mov     $buffer, %si                # nothing read yet
        mov     %si, held_end
        mov     %si, data_end
        movb    $0, (%si)

# --- one line a turn ------------------------------------------------------------------------
next_line:
        call    ensure_byte
        jc      data_ended
        cmpb    $3, phase
        je      copy_runs
        cmpb    $0, phase
        jne     gather
        mov     %si, %bx                    # the first byte other than a blank or a NUL
1:      cmp     data_end, %bx
        jae     gather
        mov     (%bx), %al
        cmp     $' ', %al
        je      2f
        test    %al, %al
        jnz     3f
2:      inc     %bx
        jmp     1b
3:      cmp     $0x0d, %al
        je      gather
        call    upper
        cmp     tag, %al
        je      gather
        mov     %si, %di                    # the line's end in this block
        mov     data_end, %cx
        sub     %si, %cx
        mov     $0x0d, %al
4:      repne scasb
        jne     gather
                                            # a CR right after an LF of the line: search on
        lea     -1(%di), %bx
        cmp     %si, %bx
        je      5f
        cmpb    $0x0a, -1(%bx)
        jne     5f
        jcxz    gather
        jmp     4b
5:      mov     %di, %si
        call    ensure_byte
        jc      next_line
        cmpb    $0x0a, (%si)
        jne     next_line
        inc     %si
        jmp     next_line

gather:
        mov     $line, %di
        movb    $0, after_lf
scan:   mov     %si, %bx
1:      lodsb
        cmp     $CTRL_Z, %al
        ja      1b
        mov     %si, %cx                    # the plain run [BX, SI-1)
        dec     %cx
        sub     %bx, %cx
        jz      2f
        movb    $0, after_lf
        push    %si
        mov     %bx, %si
        rep movsb
        pop     %si
2:      cmp     $0x0d, %al
        je      got_cr
        cmp     $0x0a, %al
        je      got_lf
        cmp     $CTRL_Z, %al
        je      got_ctrl_z
        test    %al, %al
        jz      got_nul
        stosb                               # another control byte: part of the line
        movb    $0, after_lf
        jmp     scan
got_lf:
        stosb
        movb    $1, after_lf
        jmp     scan
got_nul:
        lea     -1(%si), %bx
        cmp     held_end, %bx
        je      1f
        movb    $0, after_lf                # a NUL of the file: dropped
        jmp     scan
1:      dec     %si                         # the end of the bytes read
        call    refill
        jc      line_done
        jmp     scan
got_ctrl_z:
        dec     %si
        movb    $1, at_end
        jmp     line_done
got_cr:
        cmpb    $0, after_lf
        je      1f
        stosb                               # right after an LF: part of the line
        movb    $0, after_lf
        jmp     scan
1:      call    ensure_byte                 # the line's end, with an LF right after it
        jc      line_done
        cmpb    $0x0a, (%si)
        jne     line_done
        inc     %si

line_done:
        mov     %di, %cx
        sub     $line, %cx
        push    %si
        mov     phase, %al
        cmp     $0, %al
        je      looking
        cmp     $3, %al
        je      copying
        jcxz    done_with_line              # header lines: empty ones are skipped
        mov     $line, %di
        mov     $'=', %al
        repne scasb
        jne     quiet
        .if FIXED
        call    keep_value
        .endif
        incb    phase
        cmpb    $3, phase
        jne     done_with_line
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $out_name, %dx
        int     $0x21
        jc      fail
        mov     %ax, out_handle
        jmp     done_with_line
looking:
        mov     $tag, %bx
        mov     tag_length, %dx
        call    normalised_is
        jne     done_with_line
        movb    $1, phase
        jmp     done_with_line
copying:
        cmpb    $0, no_marker
        movb    $0, no_marker
        jne     1f
        mov     $end_marker, %bx
        mov     $11, %dx
        push    %cx
        call    normalised_is
        pop     %cx
        je      finish
1:        mov     $line, %si
        call    out_bytes
        mov     $crlf, %si
        mov     $2, %cx
        call    out_bytes
done_with_line:
        pop     %si
        jmp     next_line

# Copying: the lines that are their own output, as runs of the block (SI on a byte of data).
copy_runs:
        cmpb    $0, plain_known             # the block's first NUL, found once
        jne     1f
        movb    $1, plain_known
        mov     %si, %di
        mov     data_end, %cx
        sub     %si, %cx
        xor     %al, %al
        repne scasb
        jne     2f
        dec     %di
2:      mov     %di, plain_end
1:      mov     %si, %bx                    # the run's start
        mov     plain_end, %bp
        mov     $0x0d, %al
        cmpb    $0, pending
        je      3f
        cmpb    $1, pending
        je      8f
        movb    $0, pending                 # the last block ended with a line's CR
        cmpb    $0x0a, (%si)
        jne     9f
        inc     %si                         # its LF, in the run
        jmp     3f
9:      push    %si                         # a CR alone ended it: its LF added
        mov     $crlf + 1, %si
        mov     $1, %cx
        call    out_bytes
        pop     %si
        mov     $0x0d, %al
        jmp     3f
8:      mov     %si, %di                    # a line that can never be the marker goes on
        mov     %bp, %cx
        sub     %si, %cx
        jcxz    6f
        cmpb    $0, after_lf                # a CR right after the LF that ended the last block:
        je      4f                          # part of the line
        cmpb    $0x0d, (%si)
        jne     4f
        inc     %di
        dec     %cx
        jcxz    11f
        jmp     4f
3:      cmp     %bp, %si                    # at the NUL or the data's end: the run ends here
        jae     6f
        cmpb    $'[', (%si)
        je      6f
        cmpb    $' ', (%si)
        je      6f
        mov     %si, %di
        mov     %bp, %cx
        sub     %si, %cx
4:      repne scasb
        jne     11f                         # not whole before the NUL or the data's end
        lea     -1(%di), %dx                # a CR right after an LF of the line: search on
        cmp     %si, %dx
        je      5f
        cmpb    $0x0a, -2(%di)
        jne     5f
        jcxz    11f
        jmp     4b
5:      cmp     %bp, %di                    # the LF after it, before the NUL or the data's end
        jae     12f
        cmpb    $0x0a, (%di)
        jne     6f
        lea     1(%di), %si
        movb    $0, pending
        jmp     3b
11:     cmp     held_end, %bp               # nothing stops it before the block's end: it goes
        jne     6f                          # on in the next one, from its last byte
        mov     %bp, %si
        movb    $0, after_lf
        cmpb    $0x0a, -1(%si)
        jne     13f
        movb    $1, after_lf
13:     movb    $1, pending
        jmp     6f
12:     cmp     held_end, %bp               # its CR is the block's last byte: the LF comes next
        jne     6f
        mov     %bp, %si
        movb    $2, pending
6:      mov     %si, %cx                    # the run [BX, SI) out
        sub     %bx, %cx
        jcxz    7f
        push    %si
        mov     %bx, %si
        call    out_bytes
        pop     %si
7:      cmp     data_end, %si
        jae     next_line                   # the block used up
        cmpb    $1, pending
        jne     gather                      # any other line: gathered
        movb    $0, pending                 # the rest of a line begun: gathered, never the marker
        movb    $1, no_marker
        mov     $line, %di
        jmp     scan
data_ended:
        cmpb    $3, phase
        jne     quiet
        cmpb    $0, pending                 # a line the data's end cut: its line end, or the LF
        je      finish                      # after its CR
        mov     $crlf, %si
        mov     $2, %cx
        cmpb    $1, pending
        je      1f
        inc     %si
        dec     %cx
1:      call    out_bytes
finish:
        call    flush_out
        mov     $0x3e, %ah
        mov     out_handle, %bx
        int     $0x21
        mov     $0x3e, %ah
        mov     in_handle, %bx
        int     $0x21
        .if FIXED
        call    run_interpreter
        call    give_back_at_end
        .endif
        mov     $0x4c00, %ax
        int     $0x21
quiet:
        .if FIXED
        call    give_back_at_end
        .endif
        mov     $0x4c01, %ax
        int     $0x21
fail:
        .if FIXED
        call    give_back_at_end
        .endif
        mov     $0x4c02, %ax
        int     $0x21

# --- helpers --------------------------------------------------------------------------------

# CF clear when a byte of data is at SI (reading the next block when needed); set at the end.
ensure_byte:
        cmpb    $0, at_end
        jne     2f
        cmp     held_end, %si
        jb      1f
        call    refill
        jc      2f
1:      cmpb    $CTRL_Z, (%si)
        je      3f
        clc
        ret
3:      movb    $1, at_end
2:      stc
        ret

# The next block into the buffer, SI at its start, the NUL after it; CF set when none came.
refill:
        push    %ax
        push    %bx
        push    %cx
        push    %dx
        mov     $0x3f, %ah
        mov     in_handle, %bx
        mov     $BUF_SIZE, %cx
        mov     $buffer, %dx
        int     $0x21
        jc      fail
        movb    $0, plain_known
        mov     $buffer, %si
        mov     %si, %bx
        add     %ax, %bx
        mov     %bx, held_end
        movb    $0, (%bx)
        push    %di                         # the data's end: the first Ctrl-Z, or the end
        mov     %si, %di
        mov     %ax, %cx
        mov     $CTRL_Z, %al
        jcxz    3f
        repne scasb
        jne     3f
        dec     %di
3:      mov     %di, data_end
        pop     %di
        cmp     %si, %bx
        jne     1f
        movb    $1, at_end
        stc
        jmp     2f
1:      clc
2:      pop     %dx
        pop     %cx
        pop     %bx
        pop     %ax
        ret

# ZF set when the CX bytes at `line`, stripped of outer blanks and upper-cased, are the DX
# bytes at BX.
normalised_is:
        mov     $line, %si
        mov     %si, %di
        add     %cx, %di
1:      cmp     %di, %si
        je      4f
        cmpb    $' ', (%si)
        jne     2f
        inc     %si
        jmp     1b
2:      cmpb    $' ', -1(%di)
        jne     3f
        dec     %di
        jmp     2b
3:      mov     %di, %cx
        sub     %si, %cx
        cmp     %dx, %cx
        jne     6f
7:      lodsb
        call    upper
        mov     (%bx), %ah
        inc     %bx
        cmp     %ah, %al                    # ZF stays as the last compare left it
        jne     6f
        loop    7b
6:      ret
4:      test    %dx, %dx
        ret

upper:
        cmp     $'a', %al
        jb      1f
        cmp     $'z', %al
        ja      1f
        sub     $0x20, %al
1:      ret

skip_blanks:
        cmpb    $' ', (%si)
        jne     1f
        inc     %si
        jmp     skip_blanks
1:      ret

# CX bytes at SI into the script file's buffer, written out a block at a time.
out_bytes:
1:      jcxz    4f
        mov     $BUF_SIZE, %ax
        sub     out_count, %ax
        jnz     2f
        call    flush_out
        mov     $BUF_SIZE, %ax
2:      cmp     %cx, %ax
        jbe     3f
        mov     %cx, %ax
3:      mov     $out_buffer, %di
        add     out_count, %di
        add     %ax, out_count
        sub     %ax, %cx
        xchg    %ax, %cx
        rep movsb
        xchg    %ax, %cx
        jmp     1b
4:      ret

flush_out:
        push    %cx
        mov     out_count, %cx
        jcxz    1f
        push    %bx
        push    %dx
        mov     $0x40, %ah
        mov     out_handle, %bx
        mov     $out_buffer, %dx
        int     $0x21
        jc      fail
        movw    $0, out_count
        pop     %dx
        pop     %bx
1:      pop     %cx
        ret

        .if FIXED
# --- FIXED=1: the tool's take-overs, give-backs and launch ----------------------------------

        .macro  GETV number, slot           # the vector into the doubleword `slot`
        mov     $(0x3500 + \number), %ax
        int     $0x21
        mov     %bx, \slot
        mov     %es, \slot + 2
        .endm
        .macro  SETV number, slot           # the vector from the doubleword `slot`
        push    %ds
        lds     \slot, %dx
        mov     $(0x2500 + \number), %ax
        int     $0x21
        pop     %ds
        .endm
        .macro  SETH number, handler        # the vector to a handler here
        mov     $\handler, %dx
        mov     $(0x2500 + \number), %ax
        int     $0x21
        .endm
        .macro  GIVE_BACK_1C                # 1Ch from the timer-tick vector kept at 0000:0512h
        xor     %ax, %ax
        mov     %ax, %es
        les     %es:0x512, %bx
        mov     %bx, scratch
        mov     %es, scratch + 2
        SETV    0x1c, scratch
        .endm
        .macro  TAKE_TRAPS                  # 00h, 04h and 24h, kept: at start-up and after the child
        GETV    0x00, saved_00
        GETV    0x04, saved_04
        GETV    0x24, saved_24
        SETH    0x00, trap
        SETH    0x04, trap
        SETH    0x24, critical
        .endm

take_over:
        push    %si
        mov     0x2c, %ax                   # the environment
        mov     %ax, env_seg
        call    show_no87
        cli
        TAKE_TRAPS
        sti
        movb    $1, taken
        mov     $0x4400, %ax                # the console probe: handles 1 and 0
        mov     $1, %bx
        int     $0x21
        mov     %dl, stdout_info
        mov     $0x4400, %ax
        xor     %bx, %bx
        int     $0x21
        mov     %dl, stdin_info
        call    stdout_is_console
        jne     1f
        mov     $0x0f, %ah                  # the screen: mode, columns, page, rows, cursor
        int     $0x10
        and     $0x7f, %al
        mov     %al, video_mode
        mov     %ah, columns
        mov     %bh, page
        mov     $0x1130, %ax
        xor     %bh, %bh
        xor     %dl, %dl
        int     $0x10
        mov     %dl, rows_less_one
        mov     $3, %ah
        mov     page, %bh
        int     $0x10
        mov     %dx, cursor_at
        mov     %cx, found_shape
        mov     %cx, bios_shape
1:      cli
        push    %ds                         # IRQ 2 unmasked on model FCh
        mov     $0xf000, %ax
        mov     %ax, %ds
        mov     0xfffe, %al
        pop     %ds
        cmp     $0xfc, %al
        jne     2f
        in      $0x21, %al
        test    $0x04, %al
        jz      2f
        and     $0xfb, %al
        out     %al, $0x21
2:      GETV    0xef, own_ef
        GETV    0xf0, own_f0
        GETV    0x09, scratch
        SETV    0xef, scratch
        GETV    0x08, scratch
        SETV    0xf0, scratch
        GETV    0x1c, scratch
        xor     %ax, %ax
        mov     %ax, %es
        mov     scratch, %ax
        mov     %ax, %es:0x512
        mov     scratch + 2, %ax
        mov     %ax, %es:0x514
        sti
        push    %ds
        pop     %es
        call    take_break
        pop     %si
        ret

take_break:
        mov     $0x3300, %ax
        int     $0x21
        mov     %dl, saved_break
        mov     $0x3301, %ax
        xor     %dl, %dl
        int     $0x21
        ret

give_back_break:
        mov     $0x3301, %ax
        mov     saved_break, %dl
        int     $0x21
        ret

give_back_traps:
        cli
        SETV    0x00, saved_00
        SETV    0x04, saved_04
        SETV    0x24, saved_24
        sti
        ret

# ZF set when standard output is the console: a character device with a console bit.
stdout_is_console:
        mov     stdout_info, %al
        and     $0x83, %al
        cmp     $0x80, %al
        jbe     1f
        cmp     %al, %al
        ret
1:      or      $1, %al
        ret

# The batch file's full name: the current drive and folder before a name that has neither.
full_name:
        mov     $name, %si
        mov     $full, %di
1:      lodsb
        cmp     $':', %al
        je      3f
        cmp     $'\\', %al
        je      3f
        test    %al, %al
        jnz     1b
        mov     $0x19, %ah
        int     $0x21
        add     $'A', %al
        mov     $':', %ah
        stosw
        mov     $'\\', %al
        stosb
        mov     %di, %si
        mov     $0x47, %ah
        xor     %dl, %dl
        int     $0x21
        jc      fail
        xor     %al, %al                    # past the folder, a "\\" after it unless empty
        mov     $0xffff, %cx
        repne scasb
        dec     %di
        cmp     %si, %di
        je      3f
        movb    $'\\', (%di)
        inc     %di
3:      mov     $name, %si
4:      lodsb
        stosb
        test    %al, %al
        jnz     4b
        ret

# The header value after the "=" at DI, CX bytes, trimmed of trailing blanks and upper-cased,
# onto the command text: the interpreter, then a blank and the options (NONE counts as none).
keep_value:
        mov     %di, %si
        add     %cx, %di
1:      cmp     %si, %di
        je      2f
        cmpb    $' ', -1(%di)
        jne     2f
        dec     %di
        jmp     1b
2:      mov     %di, %cx
        sub     %si, %cx
        mov     command_length, %di
        add     $command + 4, %di
        cmpb    $1, phase
        je      4f
        mov     $' ', %al
        stosb
        cmp     $4, %cx
        jne     4f
        mov     (%si), %eax
        and     $0xdfdfdfdf, %eax
        cmp     $0x454e4f4e, %eax           # "NONE"
        je      5f
4:      jcxz    5f
        lodsb
        call    upper
        stosb
        dec     %cx
        jmp     4b
5:      sub     $command + 4, %di
        mov     %di, command_length
        ret

# A value's start in the environment: the name at BX, CX bytes; ES:DI after it, CF set when
# there is none.
env_find:
        mov     env_seg, %ax
        test    %ax, %ax
        jz      3f
        mov     %ax, %es
        xor     %di, %di
1:      cmpb    $0, %es:(%di)
        je      3f
        push    %di
        push    %cx
        mov     %bx, %si
        repe cmpsb
        pop     %cx
        je      2f
        pop     %di
        push    %cx
        xor     %al, %al
        mov     $0xffff, %cx
        repne scasb
        pop     %cx
        jmp     1b
2:      add     $2, %sp
        clc
        ret
3:      stc
        ret

# NO87's value, when it has one, on standard output.
show_no87:
        mov     $no87_name, %bx
        mov     $5, %cx
        call    env_find
        jc      3f
1:      cmpb    $' ', %es:(%di)
        jne     2f
        inc     %di
        jmp     1b
2:      cmpb    $0, %es:(%di)
        je      3f
        mov     %di, %dx
        xor     %al, %al
        mov     $0xffff, %cx
        repne scasb
        dec     %di
        mov     %di, %cx
        sub     %dx, %cx
        push    %ds
        push    %es
        pop     %ds
        mov     $0x40, %ah
        mov     $1, %bx
        int     $0x21
        pop     %ds
        mov     $0x40, %ah
        mov     $1, %bx
        mov     $2, %cx
        mov     $crlf, %dx
        int     $0x21
3:      push    %ds
        pop     %es
        ret

# The interpreter through COMSPEC on "/C command C:\\REFX.OUT", the machine given back around it.
run_interpreter:
        mov     command_length, %di         # the script file's name, then the tail's count and CR
        add     $command + 4, %di
        mov     $out_argument, %si
        mov     $12, %cx
        rep movsb
        movb    $0x0d, (%di)
        sub     $command + 4, %di
        cmp     $124, %di
        ja      too_long
        mov     %di, %ax
        add     $3, %al
        mov     %al, command
        movw    $0x432f, command + 1        # "/C"
        movb    $' ', command + 3

        mov     $comspec_name, %bx          # the interpreter: COMSPEC, or \\COMMAND.COM
        mov     $8, %cx
        call    env_find
        jnc     1f
        push    %ds
        pop     %es
        mov     $default_comspec, %di
1:      mov     %di, program_at
        mov     %es, program_at + 2
        push    %ds
        pop     %es

        shrink_own_block bss_end
        jc      fail
        call    give_back_break
        call    give_back_traps
        cli
        GETV    0x09, pre_09
        GETV    0x08, pre_08
        GETV    0x1c, pre_1c
        GETV    0xef, scratch
        SETV    0x09, scratch
        GETV    0xf0, scratch
        SETV    0x08, scratch
        GIVE_BACK_1C
        SETV    0xef, own_ef
        SETV    0xf0, own_f0
        sti
        push    %ds
        pop     %es

        call    stdout_is_console           # the cursor for the child
        jne     4f
        mov     rows_less_one, %al
        test    %al, %al
        jnz     2f
        mov     $24, %al
2:      cmp     %al, cursor_at + 1          # on the last row: the first-use scroll
        jb      3f
        dec     %al
        mov     %al, %dh
        push    %ax
        mov     columns, %dl
        dec     %dl
        xor     %cx, %cx
        mov     $0x07, %bh
        mov     $0x0601, %ax
        int     $0x10
        pop     %ax
        mov     cursor_at, %dx
        mov     %al, %dh
        mov     $2, %ah
        mov     page, %bh
        int     $0x10
3:      mov     $0x0707, %cx                # the normal shape; hidden in a graphics mode
        cmpb    $7, video_mode
        jne     5f
        cmpb    $0, rows_less_one
        je      6f
        cmpb    $24, rows_less_one
        jne     5f
6:      mov     $0x0c0c, %cx
5:      mov     video_mode, %al
        cmp     $3, %al
        jbe     7f
        cmp     $7, %al
        je      7f
        mov     $0x2707, %cx
7:      call    set_shape

4:      mov     $fcb1, %di                  # the three parses of the tail, into clear FCBs
        mov     $32, %cx
        xor     %al, %al
        rep stosb
        mov     $command + 4, %si
        mov     $fcb1, %di
        mov     $0x2901, %ax
        int     $0x21
        mov     $fcb1, %di
        mov     $0x29, %ah
        int     $0x21
        mov     $fcb2, %di
        mov     $0x29, %ah
        int     $0x21
        mov     %cs, %ax
        movw    $0, block
        movw    $command, block + 2
        mov     %ax, block + 4
        movw    $fcb1, block + 6
        mov     %ax, block + 8
        movw    $fcb2, block + 10
        mov     %ax, block + 12
        mov     %sp, saved_sp
        push    %ds
        lds     program_at, %dx
        mov     $block, %bx
        mov     $0x4b00, %ax
        int     $0x21
        back_from_the_program

        cli                                 # the vectors taken back
        GETV    0x09, scratch
        SETV    0xef, scratch
        GETV    0x08, scratch
        SETV    0xf0, scratch
        SETV    0x08, pre_08
        SETV    0x1c, pre_1c
        SETV    0x09, pre_09
        sti
        push    %ds
        pop     %es
        call    show_no87
        call    stdout_is_console
        jne     8f
        mov     $3, %ah
        mov     page, %bh
        int     $0x10
        mov     %cx, bios_shape
8:      cli
        TAKE_TRAPS
        sti
        push    %ds
        pop     %es
        call    take_break
        mov     0x02, %bx                   # the block grown back to the top of memory
        mov     %cs, %ax
        sub     %ax, %bx
        mov     $0x4a, %ah
        int     $0x21
        jnc     9f
        mov     $0x4a, %ah
        int     $0x21
9:      mov     $0x4d, %ah
        int     $0x21
        ret
too_long:
        call    give_back_at_end
        mov     $0x4c05, %ax
        int     $0x21

# The cursor shape CX, through the BIOS only when it has another.
set_shape:
        cmp     bios_shape, %cx
        je      1f
        mov     %cx, bios_shape
        mov     $1, %ah
        int     $0x10
1:      ret

give_back_at_end:
        cmpb    $0, taken
        je      2f
        movb    $0, taken
        call    stdout_is_console
        jne     1f
        mov     found_shape, %cx
        call    set_shape
1:      cli                                 # with IRQ 0 masked: 1Ch, 09h, EFh and F0h back
        in      $0x21, %al
        or      $0x01, %al
        out     %al, $0x21
        mov     %al, scratch + 4
        GIVE_BACK_1C
        GETV    0xef, scratch
        SETV    0x09, scratch
        SETV    0xef, own_ef
        SETV    0xf0, own_f0
        mov     scratch + 4, %al
        and     $0xfe, %al
        out     %al, $0x21
        sti
        push    %ds
        pop     %es
        call    give_back_break
        call    give_back_traps
2:      ret

trap:   mov     %cs, %ax                    # 00h, 04h: the run ends
        mov     %ax, %ds
        mov     %ax, %es
        call    give_back_at_end
        mov     $0x4cff, %ax
        int     $0x21
critical:
        mov     $3, %al                     # 24h: the call fails
        iret
        .endif

# --- the two calibration runs ---------------------------------------------------------------

read_only:
        add     $2, %si
        call    skip_blanks
        mov     $name, %di
1:      lodsb
        cmp     $' ', %al
        jbe     2f
        stosb
        jmp     1b
2:      movb    $0, (%di)
        mov     $0x3d00, %ax
        mov     $name, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
3:      mov     $0x3f, %ah
        mov     $BUF_SIZE, %cx
        mov     $buffer, %dx
        int     $0x21
        jc      fail
        test    %ax, %ax
        jnz     3b
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

write_only:
        mov     $0x3c, %ah
        xor     %cx, %cx
        mov     $calibration_name, %dx
        int     $0x21
        jc      fail
        mov     %ax, %bx
        mov     $2048, %si
1:      mov     $0x40, %ah
        mov     $BUF_SIZE, %cx
        mov     $out_buffer, %dx
        int     $0x21
        jc      fail
        dec     %si
        jnz     1b
        mov     $0x3e, %ah
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21

        .data
out_name:       .asciz "C:\\REFX.OUT"
calibration_name: .asciz "C:\\CAL.OUT"
end_marker:     .ascii "[ENDSCRIPT]"
crlf:           .ascii "\r\n"
        .if FIXED
no87_name:      .ascii "NO87="
comspec_name:   .ascii "COMSPEC="
default_comspec: .asciz "\\COMMAND.COM"
out_argument:   .ascii " C:\\REFX.OUT"
        .endif

        .bss
        .balign 2
in_handle:      .space 2
out_handle:     .space 2
out_count:      .space 2
held_end:       .space 2
data_end:       .space 2
tag_length:     .space 2
phase:          .space 1                    # 0 looking, 1 and 2 header lines, 3 copying
at_end:         .space 1
after_lf:       .space 1
plain_known:    .space 1                    # plain_end holds for this block
pending:        .space 1                    # copying: 1 a line goes on from the last block, 2 its
                                            # CR was that block's last byte
no_marker:      .space 1                    # the line gathered is the rest of one begun
                .balign 2
plain_end:      .space 2                    # copying: the block's first NUL, or its data's end
        .if FIXED
env_seg:        .space 2
command_length: .space 2
saved_sp:       .space 2
found_shape:    .space 2
bios_shape:     .space 2
cursor_at:      .space 2
saved_00:       .space 4
saved_04:       .space 4
saved_24:       .space 4
own_ef:         .space 4
own_f0:         .space 4
pre_09:         .space 4
pre_08:         .space 4
pre_1c:         .space 4
scratch:        .space 6
program_at:     .space 4
block:          .space 14
taken:          .space 1
saved_break:    .space 1
stdout_info:    .space 1
stdin_info:     .space 1
video_mode:     .space 1
columns:        .space 1
page:           .space 1
rows_less_one:  .space 1
full:           .space 132
command:        .space 132                  # the command tail: count, "/C ", text, CR
fcb1:           .space 16
fcb2:           .space 16
        .endif
                .balign 2
name:           .space 132
tag:            .space 132
buffer:         .space BUF_SIZE + 2
out_buffer:     .space BUF_SIZE
                .space 512
stack_top:
line:           .space 0x8000
