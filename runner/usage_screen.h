// The seven lines shown when the tool is started with nothing after its name.
#pragma once

// The page that the usage screen's fifth line refers to. A placeholder until the project has a
// home page of its own.
constexpr char kHomePage[] = "http://vordaxil.example.org/";

// Prints the usage screen and ends the program; never returns.
[[noreturn]] void show_usage_screen();
