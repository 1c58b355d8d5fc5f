# CPack's settings for each Windows package, read as each is made.
if(CPACK_GENERATOR STREQUAL "ZIP")
  # Portable: the programs and Base in the zip's top folder, without the
  # launcher, which would move the program's data into %APPDATA%.
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  set(CPACK_COMPONENTS_ALL Unspecified)
  # Unpacked, the zip makes one folder: besedka-<version>-win64.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
  set(CPACK_ARCHIVE_FILE_NAME "${CPACK_PACKAGE_FILE_NAME}")
else()
  set(CPACK_MONOLITHIC_INSTALL ON)
endif()
