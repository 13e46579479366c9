# Read by cpack before it packs. The Debian package's Depends come from
# dpkg-shlibdeps (dpkg-dev), which CPack reaches through `file`; without
# dpkg-shlibdeps CPack would quietly make a package that depends on nothing.
if(CPACK_GENERATOR STREQUAL "DEB")
  find_program(LEXIVANE_DPKG_SHLIBDEPS dpkg-shlibdeps)
  find_program(LEXIVANE_FILE file)
  if(NOT LEXIVANE_DPKG_SHLIBDEPS OR NOT LEXIVANE_FILE)
    message(FATAL_ERROR "The Debian package needs dpkg-shlibdeps and file to find the libraries the programs "
                        "link (Debian: sudo apt-get install --no-install-recommends dpkg-dev file)")
  endif()
endif()
