#pragma once
// Sets an environment variable of this process for libraries that read it later (SDL, FFmpeg);
// mingw has no setenv.
#include <cstdlib>

inline void SetEnvironment(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value);
#else
  setenv(name, value, 1);
#endif
}
