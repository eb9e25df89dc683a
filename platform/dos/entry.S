// Program entry, the interrupt entries and the exec call.
//
// Written as plain 16-bit code (.code16) with explicit operand sizes: C++ compiled with -m16
// calls with `calll` and returns with `retl`, and passes every argument as a 32-bit stack slot.
// Every routine called from C++ keeps EBX, ESI, EDI, EBP, DS, ES, FS and GS.

    .code16

// The data segment is the paragraph just past the code: CS + __code_paragraphs.
.macro LOAD_DATA_SEGMENT reg
    movw    %cs, \reg
    addw    $__code_paragraphs, \reg
.endm

// The registers a routine called from C++ keeps: saved on entry (24 bytes, so that the stack
// arguments start at 28(%esp)), and restored in reverse before the return.
.macro SAVE_KEPT_REGISTERS
    pushl   %ebp
    pushl   %ebx
    pushl   %esi
    pushl   %edi
    pushw   %ds
    pushw   %es
    pushw   %fs
    pushw   %gs
.endm

.macro RESTORE_KEPT_REGISTERS_AND_RETURN
    popw    %gs
    popw    %fs
    popw    %es
    popw    %ds
    popl    %edi
    popl    %esi
    popl    %ebx
    popl    %ebp
    retl
.endm

// ---------------------------------------------------------------------------------------------
// Program entry: DS = ES = the PSP, SS:SP the header's stack. The processor is tested first, in
// 8086 instructions only, since everything after it uses 32-bit registers: bits 12-15 of the
// flags cannot be cleared on an 8086, 8088 or 80186 and cannot be set in real mode on a 286.
// On those the tool prints its refusal through 09h, which DOS 1 has too, and ends: 4Ch with exit
// code 255, or under DOS 1 (30h returns AL = 0) INT 20h at PSP:0000 with CS at the PSP.
// On a 386 or later: sets DS = ES = SS = the data segment, ESP at the top of the stack (above
// everything the move touches), moves the tail of the code and data above the cut into place,
// stores the PSP segment and enters the tool. The file holds that code and data where they run
// but for their tail, which lies right behind this entry, where the rest of the kept state and
// stack will be (vordaxil.ld): it moves up to the end of what DOS loaded; the two ranges never
// overlap. This entry lies where the kept state will be, as DOS loaded it; it never runs again.
// ---------------------------------------------------------------------------------------------
    .section .text.vordaxil_start, "ax", @progbits
    .globl  vordaxil_start
vordaxil_start:
    pushfw
    popw    %cx                     // the flags as DOS left them, put back after the test
    movw    %cx, %ax
    andw    $0x0FFF, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    andw    $0xF000, %ax
    cmpw    $0xF000, %ax
    je      processor_refused       // 8086, 8088, 80186
    movw    %cx, %ax
    orw     $0xF000, %ax
    pushw   %ax
    popfw
    pushfw
    popw    %ax
    testw   $0xF000, %ax
    jz      processor_refused       // 286
    pushw   %cx
    popfw
    cld
    cli
    LOAD_DATA_SEGMENT %ax
    movw    %ax, %ss
    movl    $__stack_top, %esp
    sti
    movw    %es, %bx
    movw    %ax, %ds
    movw    %ax, %es
    movw    $__tail_doublewords, %cx
    movw    $__moved_from, %si
    movw    $__tail_to, %di
    rep movsl
    movw    %bx, vordaxil_psp_segment
    calll   _ZN4tool10tool_entryEv
    // tool_entry() never returns; should it, end as after an internal error.
    movw    $0x4CFF, %ax
    int     $0x21

processor_refused:
    pushw   %cx
    popfw
    pushw   %cs
    popw    %ds
    movw    $processor_refusal, %dx
    movb    $0x09, %ah
    int     $0x21
    movb    $0x30, %ah
    int     $0x21
    testb   %al, %al
    jz      1f
    movw    $0x4CFF, %ax
    int     $0x21
1:  pushw   %es                     // the PSP: 09h and 30h keep ES (30h changes BX and CX)
    xorw    %ax, %ax
    pushw   %ax
    lretw

processor_refusal:
    .ascii  "\r\nRequires a 386 or later\r\n$"

// ---------------------------------------------------------------------------------------------
// uint32_t vordaxil_exec(uint32_t program_offset, uint32_t program_segment, uint32_t block):
// 4B00h with DS:DX = the program's name, ES:BX = the parameter block (data segment). DOS 2 may
// return with every register changed but CS:IP, so SS:ESP are kept in the code segment and set
// again, interrupts disabled, as soon as DOS returns; only then DS and the rest come back from
// the stack. Returns AX in the low word, the carry flag in bit 16.
// ---------------------------------------------------------------------------------------------
    .section .text.vordaxil_exec, "ax", @progbits
    .globl  vordaxil_exec
vordaxil_exec:
    SAVE_KEPT_REGISTERS
    movw    28(%esp), %dx
    movw    32(%esp), %ax
    movw    36(%esp), %bx
    movw    %ax, %ds                // ES is the data segment already
    movw    %ss, %cs:exec_saved_ss
    movl    %esp, %cs:exec_saved_esp
    movw    $0x4B00, %ax
    int     $0x21
    cli
    movw    %cs:exec_saved_ss, %ss
    movl    %cs:exec_saved_esp, %esp
    sti
    cld
    movzwl  %ax, %eax
    jnc     1f
    orl     $0x10000, %eax
1:  RESTORE_KEPT_REGISTERS_AND_RETURN

    .balign 2
exec_saved_ss:
    .word   0
exec_saved_esp:
    .long   0

// ---------------------------------------------------------------------------------------------
// Interrupt entries. None of them returns.
// ---------------------------------------------------------------------------------------------

// The start-up divide handler, the traps and the critical-error handler continue in C++ with
// DS = ES = SS = the data segment, DF clear and interrupts enabled (the key wait of a report
// needs the keyboard), on the kept stack from its top (vordaxil.ld: it lies below the cut, so it is
// there after a child too). Whatever was on it before
// is abandoned, DOS's own frames included: none of these entries returns, and the ends they lead
// to never look at a frame of the step they cut short (string values are not allocated or
// compacted on the way to the end, channel records live in fixed blocks of the string area), so
// a stack of their own would only cost its size in memory.
.macro ENTER_TOOL_STACK
    cli
    LOAD_DATA_SEGMENT %ax
    movw    %ax, %ss
    movl    $__kept_end, %esp
    movw    %ax, %ds
    movw    %ax, %es
    cld
    sti
.endm

// Divide error while only the start-up divide handler is in place: no step of the tool divides
// then, so the tool is broken; returning would repeat the division.
    .section .text.vordaxil_startup_divide_entry, "ax", @progbits
    .globl  vordaxil_startup_divide_entry
vordaxil_startup_divide_entry:
    ENTER_TOOL_STACK
    calll   vordaxil_startup_divide

    .section .text.vordaxil_divide_trap_entry, "ax", @progbits
    .globl  vordaxil_divide_trap_entry
vordaxil_divide_trap_entry:
    ENTER_TOOL_STACK
    calll   vordaxil_divide_trap

    .section .text.vordaxil_overflow_trap_entry, "ax", @progbits
    .globl  vordaxil_overflow_trap_entry
vordaxil_overflow_trap_entry:
    ENTER_TOOL_STACK
    calll   vordaxil_overflow_trap

// Interrupt 24h: AH bit 7 set and bit 15 of the attribute word of the device header at BP:SI
// (offset 4) set mean a character device; the low byte of DI is the error code. While the tool
// asks for it (vordaxil_fail_critical_errors), a call that DOS lets fail (AH bit 3) is answered
// Fail, AL 3, and DOS returns from it with error 83; this one entry returns.
    .section .text.vordaxil_critical_error_entry, "ax", @progbits
    .globl  vordaxil_critical_error_entry
vordaxil_critical_error_entry:
    testb   $0x08, %ah
    jz      2f
    pushw   %ds
    pushw   %ax
    LOAD_DATA_SEGMENT %ax
    movw    %ax, %ds
    cmpb    $0, vordaxil_fail_critical_errors
    popw    %ax
    popw    %ds
    je      2f
    movb    $3, %al
    iretw
2:
    xorl    %ecx, %ecx
    testb   $0x80, %ah
    jz      1f
    movw    %bp, %fs
    testb   $0x80, %fs:5(%si)
    jz      1f
    incw    %cx
1:  movw    %di, %dx
    movzbl  %dl, %edx
    movl    %ecx, %ebx              // both survive ENTER_TOOL_STACK, which uses AX only
    ENTER_TOOL_STACK
    pushl   %ebx
    pushl   %edx
    calll   vordaxil_critical_error
