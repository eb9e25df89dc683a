// DOS, interrupt 21h: each call of machine.h in place, but for the exec (entry.S's
// vordaxil_exec, which keeps the stack where it finds it again after the child).
//
// Each asm statement names as outputs or clobbers exactly the registers that DOS
// changes for its function (its results: AX, the carry flag, ES:BX for 35h, ...), and puts DS or
// ES back where it set them; DOS keeps every other register, their upper halves too, and DF. So
// the compiler keeps its values in registers across a call, which spares the code around it
// (the vector moves, the channel opens) their saving and reloading.
#include "platform/dos/interrupt_call.h"
#include "platform/tool_state.h"
#include "platform/machine.h"

ASSEMBLY_LINKAGE uint32_t vordaxil_exec(uint32_t program_offset, uint32_t program_segment, uint32_t block);

namespace machine {

namespace {

// 3Fh and 40h: AX, BX, CX and DX in, the carry flag and AX out; DOS changes nothing else for
// them. Like every call below, in place: a shared copy out of line would cost each call its
// arguments' marshalling, as many bytes as the call itself.
inline DosResult dos_handle_call(uint16_t ax, uint16_t bx, uint16_t cx, uint16_t dx) {
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(bx), "c"(cx), "d"(dx) : "memory");
    return DosResult{failed, ax};
}

}  // namespace

AFTER_CHILD DosVersion dos_version() {
    uint16_t ax = 0x3000;
    asm volatile("int $0x21" : "+a"(ax) : : "ebx", "ecx", "memory");
    return DosVersion{static_cast<uint8_t>(ax), static_cast<uint8_t>(ax >> 8)};
}

// The rows' loops in place: a read row is LODSW (AL the vector, AH the slot), 35h, ES:BX into
// the slot; a set row LODSW, LDS DX from the slot, 25h. DX holds the slots' address while 35h
// runs, BX while 25h runs (neither call reads the other); ES and DS come back as the data
// segment. The flags are pushed before the CLI and popped at the end, so that interrupts come
// back enabled only when the move found them so.
AFTER_CHILD void dos_move_vectors(const VectorSlot* rows, uint8_t reads, uint8_t sets, FarPtr* slots) {
    static_assert(sizeof(VectorSlot) == 2 && sizeof(FarPtr) == 4, "the rows' layout the loops read");
    uint16_t counts = static_cast<uint16_t>(reads | sets << 8);
    uint16_t slot;
    asm volatile("pushfw\n\t"
                 "cli\n\t"
                 "testb %%cl, %%cl\n\t"
                 "jz 2f\n"
                 "1:\tlodsw\n\t"
                 "movzbw %%ah, %%di\n\t"
                 "shlw $2, %%di\n\t"
                 "addw %%dx, %%di\n\t"
                 "movb $0x35, %%ah\n\t"
                 "int $0x21\n\t"
                 "movw %%bx, (%%di)\n\t"
                 "movw %%es, 2(%%di)\n\t"
                 "decb %%cl\n\t"
                 "jnz 1b\n\t"
                 "pushw %%ss\n\t"
                 "popw %%es\n"
                 "2:\ttestb %%ch, %%ch\n\t"
                 "jz 4f\n\t"
                 "movw %%dx, %%bx\n"
                 "3:\tlodsw\n\t"
                 "movzbw %%ah, %%di\n\t"
                 "shlw $2, %%di\n\t"
                 "movb $0x25, %%ah\n\t"
                 "lds (%%bx,%%di), %%dx\n\t"
                 "int $0x21\n\t"
                 "pushw %%ss\n\t"
                 "popw %%ds\n\t"
                 "decb %%ch\n\t"
                 "jnz 3b\n"
                 "4:\tpopfw"
                 : "+S"(rows), "+c"(counts), "+d"(slots), "=&D"(slot)
                 :
                 : "eax", "ebx", "memory");
}

uint8_t dos_get_break() {
    uint16_t ax = 0x3300, dx;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx) : : "memory");
    return static_cast<uint8_t>(dx);
}

AFTER_CHILD void dos_set_break(uint8_t state) {
    uint16_t ax = 0x3301;
    asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{state}) : "memory");
}

AFTER_CHILD ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    uint16_t ax = 0x4A00;
    bool failed;
    asm volatile("movw %%cx, %%es\n\tint $0x21\n\tpushw %%ss\n\tpopw %%es"
                 : "+a"(ax), "+b"(paragraphs), "=@ccc"(failed)
                 : "c"(segment)
                 : "memory");
    return ResizeResult{failed, static_cast<uint8_t>(ax), paragraphs};
}

DosResult dos_device_info(uint16_t handle) {
    uint16_t ax = 0x4400, dx;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=d"(dx), "=@ccc"(failed) : "b"(handle) : "memory");
    return DosResult{failed, failed ? ax : dx};
}

DosResult dos_set_device_info(uint16_t handle, uint16_t info) {
    uint16_t ax = 0x4401;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle), "d"(info) : "memory");
    return DosResult{failed, ax};
}

DosResult dos_create(const char* name, uint16_t attribute) {
    uint16_t ax = 0x3C00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "c"(attribute), "d"(near_offset(name)) : "memory");
    return DosResult{failed, ax};
}

DosResult dos_open(const char* name, uint8_t access) {
    uint16_t ax = static_cast<uint16_t>(0x3D00 | access);
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(near_offset(name)) : "memory");
    return DosResult{failed, ax};
}

AFTER_CHILD DosResult dos_close(uint16_t handle) {
    uint16_t ax = 0x3E00;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "b"(handle) : "memory");
    return DosResult{failed, ax};
}

DosResult dos_read(uint16_t handle, void* buffer, uint16_t count) {
    return dos_handle_call(0x3F00, handle, count, near_offset(buffer));
}

AFTER_CHILD DosResult dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    return dos_handle_call(0x4000, handle, count, near_offset(buffer));
}

// DX:AX the new position: DX changes too.
DosResult dos_seek(uint16_t handle, uint8_t method, int32_t offset) {
    uint16_t ax = static_cast<uint16_t>(0x4200 | method), dx = static_cast<uint16_t>(offset);
    bool failed;
    asm volatile("int $0x21"
                 : "+a"(ax), "+d"(dx), "=@ccc"(failed)
                 : "b"(handle), "c"(static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16))
                 : "memory");
    return DosResult{failed, ax};
}

// 59h hands back more than AX (BX and CH) and changes CL, SI, DI, DS and ES, some versions BP
// too: so it is issued as the BIOS calls are (INTERRUPT_IN_PLACE), trusting DOS to keep nothing.
uint16_t dos_extended_error() {
    uint16_t ax = 0x5900, bx = 0;
    asm volatile(INTERRUPT_IN_PLACE("0x21") : "+a"(ax), "+b"(bx) : : "ecx", "edx", "esi", "edi", "memory");
    return ax;
}

void dos_disk_reset() {
    uint16_t ax = 0x0D00;
    asm volatile("int $0x21" : "+a"(ax) : : "memory");
}

uint8_t dos_current_drive() {
    uint16_t ax = 0x1900;
    asm volatile("int $0x21" : "+a"(ax) : : "memory");
    return static_cast<uint8_t>(ax);
}

DosResult dos_current_directory(uint8_t drive, char* buffer64) {
    uint16_t ax = 0x4700;
    bool failed;
    asm volatile("int $0x21" : "+a"(ax), "=@ccc"(failed) : "d"(uint16_t{drive}), "S"(near_offset(buffer64)) : "memory");
    return DosResult{failed, ax};
}

// AL the byte written.
AFTER_CHILD void dos_direct_output(uint8_t byte) {
    uint16_t ax = 0x0600;
    asm volatile("int $0x21" : "+a"(ax) : "d"(uint16_t{byte}) : "memory");
}

AFTER_CHILD uint8_t dos_flush_and_read_key() {
    uint16_t ax = 0x0C07;
    asm volatile("int $0x21" : "+a"(ax) : : "memory");
    return static_cast<uint8_t>(ax);
}

ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option) {
    uint16_t ax = static_cast<uint16_t>(0x2900 | option), si = near_offset(text), di = near_offset(fcb);
    asm volatile("int $0x21" : "+a"(ax), "+S"(si) : "D"(di) : "memory");
    return ParseResult{static_cast<uint8_t>(ax), near_pointer(si)};
}

DosResult dos_exec(FarPtr program, const ExecBlock* block) {
    const uint32_t outcome = vordaxil_exec(program.offset, program.segment, near_offset(block));
    return DosResult{(outcome & 0x10000) != 0, static_cast<uint16_t>(outcome)};
}

AFTER_CHILD uint16_t dos_child_result() {
    uint16_t ax = 0x4D00;
    asm volatile("int $0x21" : "+a"(ax) : : "memory");
    return ax;
}

AFTER_CHILD void dos_terminate(uint8_t exit_code) {
    asm volatile("int $0x21" : : "a"(static_cast<uint16_t>(0x4C00 | exit_code)) : "memory");
    for (;;) {}
}

void dos1_terminate() {
    // The PSP begins with INT 20h, which DOS 1 obeys only with CS at the PSP.
    asm volatile("pushw %0\n\t"
                 "pushw $0\n\t"
                 "lretw"
                 :
                 : "r"(psp_segment()));
    for (;;) {}
}

}  // namespace machine
