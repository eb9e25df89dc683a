#include "runner/runner.h"

#include "platform/machine.h"
#include "platform/tool_state.h"
#include "runner/command_line.h"
#include "runner/run_state.h"
#include "runner/script_extraction.h"
#include "runner/section_lookup.h"
#include "runner/usage_screen.h"
#include "services/ends/termination.h"
#include "services/files/path_search.h"
#include "services/files/text_channels.h"
#include "services/launch/launch.h"
#include "services/rules/system_rules.h"

TOOL_STATE RunState run_state;
TOOL_STATE bool batch_extension_added;

namespace {

// No such section, or a header line missing: nothing printed, the script file as it was.
[[noreturn]] void end_quietly() {
    channels_close_all();
    end_program(exit_code::quiet_end);
}

}  // namespace

// Every end that is no error is here; an error ends the run where it is found (raise_error).
void runner_entry() {
    CommandLineRequest request = read_command_line();
    if (request != CommandLineRequest::run_section) show_usage_screen_and_end(request == CommandLineRequest::help);
    find_along_path(run_state.batch_file_name, kRules.cmd_batch_files && batch_extension_added);
    if (!find_section()) end_quietly();
    extract_script();
    launch_and_end(run_state.command_text);  // the script file of the run's own removed
}
