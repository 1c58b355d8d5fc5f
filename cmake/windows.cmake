# What building the Windows programs needs besides the compiler: the programs'
# resources and, when they are built on Linux, headers of the build machine
# and Wine to run the tests.

enable_language(RC)

# besedka_windows_resources(TARGET DESCRIPTION): compiles into a Windows
# program its version information, the icon and the manifest (Windows 10,
# per-monitor DPI awareness, common controls 6 for a window).
function(besedka_windows_resources target description)
  set(BESEDKA_RC_DESCRIPTION "${description}")
  set(BESEDKA_RC_FILE_NAME "${target}.exe")
  set(BESEDKA_RC_ICON "${PROJECT_SOURCE_DIR}/packaging/windows/besedka.ico")
  set(BESEDKA_RC_MANIFEST "${PROJECT_SOURCE_DIR}/packaging/windows/besedka.manifest")
  configure_file(${PROJECT_SOURCE_DIR}/packaging/windows/program.rc.in
                 ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc @ONLY)
  target_sources(${target} PRIVATE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc)
  set_property(SOURCE ${CMAKE_CURRENT_BINARY_DIR}/${target}.rc APPEND PROPERTY
               OBJECT_DEPENDS ${BESEDKA_RC_ICON} ${BESEDKA_RC_MANIFEST})
endfunction()

if(NOT CMAKE_CROSSCOMPILING)
  return()
endif()

# xxhash.h is a header of the build machine (libxxhash-dev) used as a whole
# source: it is copied alone, for the build machine's include folder must not
# be searched for the target.
if(NOT XXHASH_INCLUDE_DIR)
  find_file(BESEDKA_HOST_XXHASH xxhash.h PATHS /usr/include /usr/local/include
            NO_CMAKE_FIND_ROOT_PATH NO_DEFAULT_PATH REQUIRED)
  file(COPY ${BESEDKA_HOST_XXHASH} DESTINATION ${CMAKE_BINARY_DIR}/host-headers)
  set(XXHASH_INCLUDE_DIR ${CMAKE_BINARY_DIR}/host-headers CACHE PATH "Folder of xxhash.h" FORCE)
endif()

# Tests run under Wine, in a Wine prefix of this build folder's own, through
# the script wine-run (see cmake/wine-run.in).
if(BESEDKA_BUILD_TESTS AND NOT CMAKE_CROSSCOMPILING_EMULATOR AND NOT CMAKE_HOST_WIN32)
  find_program(BESEDKA_WINE wine)
  find_program(BESEDKA_WINESERVER NAMES wineserver wineserver64
               PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
  if(NOT BESEDKA_WINE OR NOT BESEDKA_WINESERVER)
    message(FATAL_ERROR "The Windows tests run under Wine: install wine and wine64 "
                        "(Debian packages), or configure with -DBESEDKA_BUILD_TESTS=OFF")
  endif()
  # Without its preloader, Wine reserves the addresses it needs only after the system has put
  # libraries where address randomisation chose: now and then one sits on the shared user data
  # and the program ends at once, saying nothing but "failed to map the shared user data"
  # under WINEDEBUG=err+all (status 1, about one start in several thousand).
  find_program(BESEDKA_WINE_PRELOADER NAMES wine64-preloader wine-preloader
               PATHS /usr/lib/wine /usr/lib/x86_64-linux-gnu/wine)
  if(NOT BESEDKA_WINE_PRELOADER)
    message(WARNING "Wine's preloader not found (Debian package wine64-preloader): now and "
                    "then a Windows test will fail to start")
  endif()
  # The window's tests need a screen: wine-run gives the prefix a virtual one.
  find_program(BESEDKA_XVFB Xvfb)
  if(NOT BESEDKA_XVFB)
    message(WARNING "Xvfb not found (Debian package xvfb): the Windows window's tests "
                    "need it, or a DISPLAY to show their windows on")
  endif()
  set(BESEDKA_WINE_PREFIX ${CMAKE_BINARY_DIR}/wine-prefix)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/wine-run.in ${CMAKE_BINARY_DIR}/wine-run @ONLY
                 FILE_PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
                                  GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
  set(BESEDKA_WINE_RUN ${CMAKE_BINARY_DIR}/wine-run)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${BESEDKA_WINE_RUN})
endif()
