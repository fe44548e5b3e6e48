# AddressSanitizer and UndefinedBehaviorSanitizer for every target, tests included. Any report
# ends the process with an error (no recovery), so a finding fails the test that hit it.
option(KESTROVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
