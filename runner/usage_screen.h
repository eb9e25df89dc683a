// The seven lines shown when the tool is started with nothing after its name, and the help
// below them that the help option shows.
#pragma once

// The page that the usage screen's fifth line refers to: the project's home page, which the build
// defines (CMakeLists.txt) so that the release packages name the same page.
#ifndef VORDAXIL_HOME_PAGE
#error "VORDAXIL_HOME_PAGE is defined by the build"
#endif
constexpr char kHomePage[] = VORDAXIL_HOME_PAGE;

// Prints the usage screen, with the help below it when asked, and ends the program with exit
// code 0; never returns.
[[noreturn]] void show_usage_screen_and_end(bool with_help);
