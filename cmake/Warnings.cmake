# Every target of ours gets the same warnings; -Werror is for CI.
function(efirator_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(EFIRATOR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
