# AddressSanitizer and UndefinedBehaviorSanitizer for every target, tests included. Any report
# ends the process with an error (no recovery), so a finding fails the test that hit it.
option(KESTROVA_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
if(KESTROVA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The program's own libraries. The sanitizer tree links some sixty test programs against them;
# as static libraries each program would carry its own instrumented copy of the application
# (about 250 MB apiece, 18 GB a tree), so there they are shared and every test loads one copy.
# Release stays static: one self-contained program to install.
if(KESTROVA_SANITIZE)
  set(KESTROVA_LIBRARY_TYPE SHARED)
  # Installed, the libraries sit beside the program (see KestrovaInstall.cmake).
  set(CMAKE_INSTALL_RPATH "$ORIGIN")
else()
  set(KESTROVA_LIBRARY_TYPE STATIC)
endif()
