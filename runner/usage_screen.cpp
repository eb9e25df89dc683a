#include "runner/usage_screen.h"

#include "services/console/console.h"
#include "services/startup/termination.h"

namespace {

// clang-format off
constexpr const char* kUsageLines[] = {
    "",
    "RUNS SCRIPTS EMBEDDED IN BATCH FILES",
    "====================================",
    "",
    "For more information please visit my site.",
    kHomePage,
    "",
};
// clang-format on

}  // namespace

void show_usage_screen() {
    for (const char* line : kUsageLines) print_line_text(line);
    end_program(exit_code::usage);
}
