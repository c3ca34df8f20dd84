# SPDX-FileCopyrightText: The Marrowtide developers
# SPDX-License-Identifier: MIT

# Code that calls Qt is position-independent in the shared-library sense (-fPIC), executables
# included, and executables are still linked as PIEs.
# Qt is built with reduce-relocations: its libraries reach their own data directly, not through
# their global offset tables. Code generated for an executable (-fPIE) reaches a library's data
# by a copy relocation, a second copy inside the executable that Qt's libraries never see:
# QCoreApplication::self stays null there while QtCore sets its own, and the program crashes as
# the application starts. Qt's targets ask for -fPIC at compile time, but link-time optimisation
# generates the code again at the link, with the link line's -fPIE, so the link must say -fPIC
# as well.
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  set(CMAKE_CXX_COMPILE_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIC})
  set(CMAKE_CXX_LINK_OPTIONS_PIE ${CMAKE_CXX_COMPILE_OPTIONS_PIC} -pie)
endif()
