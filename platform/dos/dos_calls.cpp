// DOS, interrupt 21h: each call of machine.h as one register block.
#include "platform/dos/interrupt_call.h"
#include "platform/machine.h"

ASSEMBLY_LINKAGE uint32_t vordaxil_exec(uint32_t program_offset, uint32_t program_segment, uint32_t block);

namespace machine {

using dos_platform::carry_flag;
using dos_platform::InterruptRegisters;
using dos_platform::registers_with_ax;

namespace {

InterruptRegisters& dos(InterruptRegisters& r) {
    dos_platform::interrupt_21h(r);
    return r;
}

InterruptRegisters& dos(InterruptRegisters&& r) { return dos(r); }

bool failed(const InterruptRegisters& r) { return (r.flags & carry_flag) != 0; }

// The call and its outcome: AX, and whether it failed. Out of line, as most calls end so.
__attribute__((noinline)) DosResult dos_result(InterruptRegisters& r) {
    dos(r);
    return DosResult{failed(r), r.ax};
}

DosResult dos_result(InterruptRegisters&& r) { return dos_result(r); }

// A data-segment buffer in DS:DX, with AX and the other registers given. Out of line, as
// registers_with_ax().
__attribute__((noinline)) InterruptRegisters with_buffer(uint16_t ax, const void* buffer) {
    InterruptRegisters r = registers_with_ax(ax);
    r.dx = near_offset(buffer);
    return r;
}

}  // namespace

DosVersion dos_version() {
    InterruptRegisters r = registers_with_ax(0x3000);
    dos(r);
    return DosVersion{static_cast<uint8_t>(r.ax), static_cast<uint8_t>(r.ax >> 8)};
}

FarPtr dos_get_vector(uint8_t number) {
    InterruptRegisters r = registers_with_ax(0x3500 | number);
    dos(r);
    return FarPtr{r.bx, r.es};
}

void dos_set_vector(uint8_t number, FarPtr handler) {
    InterruptRegisters r = registers_with_ax(0x2500 | number);
    r.dx = handler.offset;
    r.ds = handler.segment;
    dos(r);
}

uint8_t dos_get_break() { return static_cast<uint8_t>(dos(registers_with_ax(0x3300)).dx); }

void dos_set_break(uint8_t state) {
    InterruptRegisters r = registers_with_ax(0x3301);
    r.dx = state;
    dos(r);
}

ResizeResult dos_resize_block(uint16_t segment, uint16_t paragraphs) {
    InterruptRegisters r = registers_with_ax(0x4A00);
    r.es = segment;
    r.bx = paragraphs;
    dos(r);
    return ResizeResult{failed(r), r.ax, r.bx};
}

DosResult dos_device_info(uint16_t handle) {
    InterruptRegisters r = registers_with_ax(0x4400);
    r.bx = handle;
    dos(r);
    return DosResult{failed(r), failed(r) ? r.ax : r.dx};
}

DosResult dos_set_device_info(uint16_t handle, uint16_t info) {
    InterruptRegisters r = registers_with_ax(0x4401);
    r.bx = handle;
    r.dx = info;
    return dos_result(r);
}

DosResult dos_create(const char* name, uint16_t attribute) {
    InterruptRegisters r = with_buffer(0x3C00, name);
    r.cx = attribute;
    return dos_result(r);
}

DosResult dos_open(const char* name, uint8_t access) { return dos_result(with_buffer(0x3D00 | access, name)); }

DosResult dos_close(uint16_t handle) {
    InterruptRegisters r = registers_with_ax(0x3E00);
    r.bx = handle;
    return dos_result(r);
}

DosResult dos_read(uint16_t handle, void* buffer, uint16_t count) {
    InterruptRegisters r = with_buffer(0x3F00, buffer);
    r.bx = handle;
    r.cx = count;
    return dos_result(r);
}

DosResult dos_write(uint16_t handle, const void* buffer, uint16_t count) {
    InterruptRegisters r = with_buffer(0x4000, buffer);
    r.bx = handle;
    r.cx = count;
    return dos_result(r);
}

DosResult dos_seek(uint16_t handle, uint8_t method, int32_t offset) {
    InterruptRegisters r = registers_with_ax(0x4200 | method);
    r.bx = handle;
    r.cx = static_cast<uint16_t>(static_cast<uint32_t>(offset) >> 16);
    r.dx = static_cast<uint16_t>(offset);
    return dos_result(r);
}

uint16_t dos_extended_error() { return dos(registers_with_ax(0x5900)).ax; }

void dos_disk_reset() { dos(registers_with_ax(0x0D00)); }

uint8_t dos_current_drive() { return static_cast<uint8_t>(dos(registers_with_ax(0x1900)).ax); }

DosResult dos_current_directory(uint8_t drive, char* buffer64) {
    InterruptRegisters r = registers_with_ax(0x4700);
    r.dx = drive;
    r.si = near_offset(buffer64);
    return dos_result(r);
}

void dos_direct_output(uint8_t byte) {
    InterruptRegisters r = registers_with_ax(0x0600);
    r.dx = byte;
    dos(r);
}

uint8_t dos_flush_and_read_key() { return static_cast<uint8_t>(dos(registers_with_ax(0x0C07)).ax); }

ParseResult dos_parse_filename(const uint8_t* text, uint8_t* fcb, uint8_t option) {
    InterruptRegisters r = registers_with_ax(0x2900 | option);
    r.si = near_offset(text);
    r.di = near_offset(fcb);
    dos(r);
    return ParseResult{static_cast<uint8_t>(r.ax), near_pointer(r.si)};
}

DosResult dos_exec(FarPtr program, const ExecBlock* block) {
    const uint32_t outcome = vordaxil_exec(program.offset, program.segment, near_offset(block));
    return DosResult{(outcome & 0x10000) != 0, static_cast<uint16_t>(outcome)};
}

uint16_t dos_child_result() { return dos(registers_with_ax(0x4D00)).ax; }

void dos_terminate(uint8_t exit_code) {
    dos(registers_with_ax(0x4C00 | exit_code));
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
