// Prints how long DOSBox takes for one case alone and for a table of many, to show what one
// start costs and what each further case adds. Not a test: it checks nothing.
//
//   dosbox_harness_benchmark [cases]      (500 when not given)
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "tests/dosbox/dosbox_machine.h"

namespace {

// A mix of what the shared tables hold: the usage screen redirected and on the screen, a
// missing batch file, a launch through CHILD.COM.
std::vector<cases::Case> table_of(int count) {
    const std::string batch = "[RUN]\r\nI=C:\\CHILD.COM\r\nO=NONE\r\nLINE\r\n[ENDSCRIPT]\r\n";
    std::vector<cases::Case> table;
    for (int i = 0; i < count; ++i) {
        cases::Case c;
        c.name = "case " + std::to_string(i);
        switch (i % 4) {
        case 0: break;
        case 1: c.stdout_redirected = false; break;
        case 2: c.tail = " NOSUCH[X]"; break;
        case 3:
            c.tail = " MYBAT[RUN]";
            c.files = {{"MYBAT.BAT", batch}};
            c.env = {"COMSPEC=C:\\CHILD.COM"};
            break;
        }
        table.push_back(c);
    }
    return table;
}

double seconds_for(const std::vector<cases::Case>& table, int* failed) {
    auto start = std::chrono::steady_clock::now();
    std::vector<cases::Outcome> outcomes = cases::run_on_dosbox(table, cases::DosboxOptions{});
    auto end = std::chrono::steady_clock::now();
    *failed = 0;
    for (const cases::Outcome& outcome : outcomes) *failed += !outcome.machine_error.empty();
    return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
    std::string why;
    if (!cases::dosbox_available(&why)) {
        std::printf("not measured: %s\n", why.c_str());
        return 0;
    }
    int count = argc > 1 ? std::atoi(argv[1]) : 500;
    int failed = 0;
    double one = seconds_for(table_of(1), &failed);
    std::printf("1 case: %.2f s\n", one);
    double many = seconds_for(table_of(count), &failed);
    std::printf("%d cases: %.2f s, %.2f ms per case after the start, %d not carried out\n", count, many,
                count > 1 ? (many - one) * 1000 / (count - 1) : 0.0, failed);
    return 0;
}
