/*
 * Holds the run's shared state and takes its steps in order, command line first.
 */
#include "runner/runner.h"

#include "platform/tool_state.h"
#include "runner/command_line.h"
#include "platform/machine.h"
#include "runner/run_state.h"
#include "runner/script_extraction.h"
#include "runner/section_lookup.h"
#include "services/files/path_search.h"
#include "services/startup/system_rules.h"

TOOL_STATE RunState run_state;
TOOL_STATE bool batch_extension_added;

void runner_entry() {
    read_command_line();
    // Typed as "job [a]", the name arrives here as "JOB.BAT", upper-cased and with its extension
    // added.
    find_along_path(run_state.batch_file_name, kRules.cmd_batch_files && batch_extension_added);
    find_section();
    extract_and_launch();
}
