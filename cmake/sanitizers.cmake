# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Sanitizer and fuzzing builds of our own code; the system's libraries stay as they are.
#   -DMARROWTIDE_SANITIZE=address,undefined   AddressSanitizer, UBSan and LeakSanitizer
#   -DMARROWTIDE_SANITIZE=thread              ThreadSanitizer
#   -DMARROWTIDE_FUZZ=ON                      the libFuzzer targets in fuzzing/ (clang only)
# ./test and ./fuzz make these builds; the sanitizers' run-time options are set there.
set(MARROWTIDE_SANITIZE "" CACHE STRING
    "Sanitizers to build with, as -fsanitize= takes them: address,undefined or thread")
option(MARROWTIDE_FUZZ "Build the libFuzzer targets in fuzzing/ (needs clang)" OFF)

if(MARROWTIDE_SANITIZE)
  # Any report ends the program with a failure rather than carrying on.
  add_compile_options(-fsanitize=${MARROWTIDE_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${MARROWTIDE_SANITIZE})
endif()

if(MARROWTIDE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "MARROWTIDE_FUZZ needs clang: -DCMAKE_CXX_COMPILER=clang++")
  endif()
  # Coverage feedback from all of our code; only the fuzz targets link libFuzzer's main.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
