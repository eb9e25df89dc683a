// From DOS's start of the tool to the entry of the runner.
#include "services/startup/startup.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "services/console/console.h"
#include "services/errors/message_catalogue.h"
#include "services/errors/raise_error.h"
#include "services/files/text_channels.h"
#include "services/invocation/environment.h"
#include "services/startup/memory_block.h"
#include "services/startup/no87_print.h"
#include "services/startup/program_state.h"
#include "services/startup/taken_over_state.h"
#include "services/strings/string_value.h"

// Filled by startup_take_over, except block_paragraphs, which the memory block functions keep up
// to date.
AFTER_CHILD_STATE ProgramState program;

namespace {

constexpr uint16_t kMaxDataParagraphs = 0x1000;  // one data segment: 64 KB

// A handle is the console when DOS reports a character device with one of its console bits.
bool is_console(uint16_t handle) {
    machine::DosResult info = machine::dos_device_info(handle);
    // A failed query counts as no console, and so does a handle redirected to a disk file.
    return !info.failed && (info.value & 0x80) && (info.value & 0x03);
}

}  // namespace

bool startup_take_over() {
    machine::DosVersion version = machine::dos_version();
    if (version.major < 2) return false;

    // The data segment runs to the top of memory, at most 64 KB; the block ends with it.
    uint16_t psp = machine::psp_segment();
    uint16_t data = machine::data_segment();
    uint16_t top = machine::peek16({machine::psp::top_of_memory, psp});
    uint16_t paragraphs = top > data ? static_cast<uint16_t>(top - data) : 0;
    if (paragraphs > kMaxDataParagraphs) paragraphs = kMaxDataParagraphs;
    uint16_t data_end = static_cast<uint16_t>(data + paragraphs);
    machine::poke16({machine::psp::top_of_memory, psp}, data_end);
    machine::result_ignored(machine::dos_resize_block(psp, static_cast<uint16_t>(data_end - psp)));
    uint16_t data_last = static_cast<uint16_t>(uint32_t(paragraphs) * 16 - 1);
    uint16_t environment = machine::peek16({machine::psp::environment, psp});

    machine::clear_uninitialised_data();
    message_catalogue_setup();
    program.psp_segment = psp;
    program.environment_segment = environment;
    program.data_last = paragraphs ? data_last : 0;
    program.dos_version = version;

    startup::note_handlers();
    startup::take_startup_divide();

    environment_read();
    program.no87_value = environment_value(EnvironmentVariable::no87);
    startup::print_no87_value();

    if (version.major == 2 && version.minor < 10) raise_error(error::startup_requires_dos_2_10);

    startup::take_traps();

    uint8_t model_byte =
        machine::peek8({machine::pc_memory::model_byte_offset, machine::pc_memory::model_byte_segment});
    program.stdout_is_console = is_console(1);
    program.stdin_is_console = is_console(0);
    console_setup(program.stdout_is_console);
    startup::take_spare_vectors(model_byte);

    uint16_t area_begin = machine::stack_top();
    uint16_t area_end = static_cast<uint16_t>(program.data_last & ~1u);
    if (paragraphs == 0 || area_end < area_begin) raise_error(error::startup_out_of_memory);

    take_free_memory();

    startup::take_break();

    string_area_setup(area_begin, area_end);
    channels_setup();
    return true;
}
