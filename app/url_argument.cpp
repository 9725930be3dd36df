/*
 * Turns a command-line argument into URL bytes, printing the failure but leaving the exit to
 * callers.
 */
#include "app/url_argument.h"

#include <cstdio>

bool UrlFromArgument(const char* program, const SystemString& argument, std::string& url) {
  if (Cp1251FromSystemString(argument, url)) return true;
  std::fprintf(stderr, "%s: the URL holds a character that Windows-1251 has no byte for\n", program);
  return false;
}
