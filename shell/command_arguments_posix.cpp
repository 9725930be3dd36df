/*
 * Copies the arguments after the program name; none when argc is 0.
 */
#include "shell/cp1251.h"

std::vector<SystemString> CommandArguments(int argc, char** argv) {
  return argc > 1 ? std::vector<SystemString>(argv + 1, argv + argc) : std::vector<SystemString>();
}
