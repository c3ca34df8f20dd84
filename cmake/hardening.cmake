# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Hardening of optimised builds, as Debian's build flags (dpkg-buildflags) set it: checked
# string and memory calls, stack protection, control-flow protection, format-string errors, a
# position-independent executable and an eagerly bound, read-only relocation table.
# The sanitizer and fuzzing builds go without: they check the same faults their own way, and
# _FORTIFY_SOURCE only hides calls from AddressSanitizer.
# MARROWTIDE_HARDENED tells the rest of the build whether this one is hardened.
option(MARROWTIDE_HARDEN "Harden Release and RelWithDebInfo builds" ON)
set(MARROWTIDE_HARDENED OFF)

if(MARROWTIDE_HARDEN AND NOT MARROWTIDE_SANITIZE AND NOT MARROWTIDE_FUZZ)
  include(CheckPIESupported)
  # Every build is position-independent (qt_code_model.cmake); here that is checked.
  check_pie_supported(LANGUAGES CXX)

  set(marrowtide_hardening -D_FORTIFY_SOURCE=2 -fstack-protector-strong -Wformat
      -Werror=format-security)
  # Stack-clash and control-flow protection exist only on some processors.
  include(CheckCXXCompilerFlag)
  check_cxx_compiler_flag(-fstack-clash-protection MARROWTIDE_HAS_STACK_CLASH_PROTECTION)
  if(MARROWTIDE_HAS_STACK_CLASH_PROTECTION)
    list(APPEND marrowtide_hardening -fstack-clash-protection)
  endif()
  check_cxx_compiler_flag(-fcf-protection MARROWTIDE_HAS_CF_PROTECTION)
  if(MARROWTIDE_HAS_CF_PROTECTION)
    list(APPEND marrowtide_hardening -fcf-protection)
  endif()

  # _FORTIFY_SOURCE works only with optimisation, so Debug builds go without all of it.
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  foreach(flag IN LISTS marrowtide_hardening)
    add_compile_options("$<${optimised}:${flag}>")
  endforeach()
  add_link_options("$<${optimised}:LINKER:-z,relro,-z,now>")
  unset(optimised)
  unset(marrowtide_hardening)
  if(CMAKE_BUILD_TYPE MATCHES "^(Release|RelWithDebInfo|MinSizeRel)$")
    set(MARROWTIDE_HARDENED ON)
  endif()
endif()
