# REFX.COM: the yardstick of the speed benchmark, a minimal extractor written by hand that does
# the tool's observable work on a batch file, with no launch.
#
#   REFX NAME[TAG]   opens NAME.BAT, finds the first line that reads TAG once upper-cased and
#                    stripped of outer blanks, skips the two header lines (the next two non-empty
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

        .code16
        .text
        .globl _start

        BUF_SIZE = 512
        CTRL_Z = 0x1a

_start:
        cld
        mov     $stack_top, %sp
        mov     $0x81, %si
        call    skip_blanks
        cmpw    $0x522f, (%si)              # "/R"
        je      read_only
        cmpw    $0x572f, (%si)              # "/W"
        je      write_only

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

        mov     $0x3d00, %ax
        mov     $name, %dx
        int     $0x21
        jc      fail
        mov     %ax, in_handle
        movb    $0, phase
        movb    $0, at_end
        movw    $0, out_count
        mov     $buffer, %si                # nothing read yet
        mov     %si, held_end
        mov     %si, data_end
        movb    $0, (%si)

# --- one line a turn ------------------------------------------------------------------------
next_line:
        call    ensure_byte
        jc      data_ended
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
        mov     $end_marker, %bx
        mov     $11, %dx
        push    %cx
        call    normalised_is
        pop     %cx
        je      finish
        mov     $line, %si
        call    out_bytes
        mov     $crlf, %si
        mov     $2, %cx
        call    out_bytes
done_with_line:
        pop     %si
        jmp     next_line

data_ended:
        cmpb    $3, phase
        jne     quiet
finish:
        call    flush_out
        mov     $0x3e, %ah
        mov     out_handle, %bx
        int     $0x21
        mov     $0x3e, %ah
        mov     in_handle, %bx
        int     $0x21
        mov     $0x4c00, %ax
        int     $0x21
quiet:
        mov     $0x4c01, %ax
        int     $0x21
fail:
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
                .balign 2
name:           .space 132
tag:            .space 132
buffer:         .space BUF_SIZE + 2
out_buffer:     .space BUF_SIZE
                .space 512
stack_top:
line:           .space 0x8000
