# The fuzz build: every target of ours, libraries included, carries libFuzzer's coverage
# instrumentation and AddressSanitizer with UndefinedBehaviorSanitizer, so that a fault anywhere
# under a harness is found; every report ends the run. clang only.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "EFIRATOR_FUZZ needs clang (e.g. -DCMAKE_CXX_COMPILER=clang++-14 -DCMAKE_C_COMPILER=clang-14)")
endif()
if(EFIRATOR_SANITIZE)
  message(FATAL_ERROR "EFIRATOR_FUZZ brings its own sanitizers; leave EFIRATOR_SANITIZE off")
endif()
add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                    -fno-sanitize-recover=all)
add_link_options(-fsanitize=address,undefined)
