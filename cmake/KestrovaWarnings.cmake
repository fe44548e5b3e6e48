# Warnings on for our own targets only; Qt's generated code stays quiet.
function(kestrova_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic)
endfunction()
