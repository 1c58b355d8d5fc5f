# GoogleTest built from its sources with the project's compiler, for builds
# whose target has no GoogleTest library installed (the Windows programs built
# on Linux): the sources of Debian's package googletest.
set(BESEDKA_GOOGLETEST_SOURCE_DIR /usr/src/googletest
    CACHE PATH "GoogleTest sources, built when cross-compiling")
if(NOT EXISTS ${BESEDKA_GOOGLETEST_SOURCE_DIR}/CMakeLists.txt)
  message(FATAL_ERROR "No GoogleTest sources in ${BESEDKA_GOOGLETEST_SOURCE_DIR}: "
                      "install the Debian package googletest, or set BESEDKA_GOOGLETEST_SOURCE_DIR")
endif()
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# SYSTEM: our warnings are for our code, not for GoogleTest's headers.
add_subdirectory(${BESEDKA_GOOGLETEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest
                 EXCLUDE_FROM_ALL SYSTEM)
# The names find_package(GTest) gives, where the sources do not give them.
foreach(library gtest gtest_main gmock gmock_main)
  if(NOT TARGET GTest::${library})
    add_library(GTest::${library} ALIAS ${library})
  endif()
endforeach()
