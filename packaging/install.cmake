# Installation (cmake --install) and the Debian package (cpack -G DEB).
#
# Included once from the top CMakeLists, after the program's target is defined:
#   include(packaging/install.cmake)
# Everything lands under the usual Debian paths below the prefix:
#   bin/torvisk                          the program
#   share/torvisk/MATLDATA.MKS, .ENG     the session's material library
#   share/torvisk/materials/*.toml       the command line's material files
#   share/man/man1/torvisk.1.gz          the manual pages, compressed as
#   share/man/man5/torvisk-files.5.gz    Debian policy wants them
#   share/doc/torvisk/copyright          the licences, in Debian's machine-readable form
#   share/bash-completion/completions/torvisk   the bash completion
#   share/doc/torvisk/changelog.gz       the Debian-form changelog
#   share/doc/torvisk/CHANGELOG.md.gz    the project's changelog
#   share/doc/torvisk/examples/          the four worked examples

include(GNUInstallDirs)
# Debian wants a mail address beside the name; the default is a placeholder
# of the documentation domain until the project has an address of its own.
set(TORVISK_MAINTAINER_ADDRESS "torvisk@example.org" CACHE STRING
    "Mail address of the package maintainer, The TORVISK developers")
set(TORVISK_MAINTAINER "The TORVISK developers <${TORVISK_MAINTAINER_ADDRESS}>")
set(TORVISK_TOP ${CMAKE_CURRENT_LIST_DIR}/..)
set(TORVISK_DOC_DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/torvisk)

install(TARGETS torvisk_program RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES ${TORVISK_TOP}/data/MATLDATA.MKS ${TORVISK_TOP}/data/MATLDATA.ENG
        DESTINATION ${CMAKE_INSTALL_DATADIR}/torvisk)
install(FILES ${TORVISK_MATERIAL_FILES} DESTINATION ${CMAKE_INSTALL_DATADIR}/torvisk/materials)

# The manual pages are written in mdoc, which man reads as it is; only the
# compression happens at build time, as Debian wants manual pages and
# changelogs compressed. -n keeps the name and time stamp out of the gzip
# header, so the same sources give the same package bytes. The package is
# native (version 1.0.0, no Debian revision), so its changelog.gz is the
# Debian-form changelog; the project's own changelog stands beside it.
configure_file(${CMAKE_CURRENT_LIST_DIR}/changelog.Debian.in
               ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog @ONLY)
# The pages name the version of project(): filled in here, as the program's is.
foreach(page torvisk.1 torvisk-files.5)
  configure_file(${TORVISK_TOP}/man/${page} ${CMAKE_CURRENT_BINARY_DIR}/packaging/${page} @ONLY)
endforeach()
find_program(TORVISK_GZIP gzip REQUIRED)
set(torvisk_compressed)
foreach(pair "${CMAKE_CURRENT_BINARY_DIR}/packaging/torvisk.1|torvisk.1.gz"
             "${CMAKE_CURRENT_BINARY_DIR}/packaging/torvisk-files.5|torvisk-files.5.gz"
             "${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog|changelog.gz"
             "${TORVISK_TOP}/CHANGELOG.md|CHANGELOG.md.gz")
  string(REPLACE "|" ";" pair "${pair}")
  list(GET pair 0 source)
  list(GET pair 1 output)
  set(output ${CMAKE_CURRENT_BINARY_DIR}/packaging/${output})
  add_custom_command(OUTPUT ${output}
    COMMAND ${TORVISK_GZIP} -9 -n -c ${source} > ${output}
    DEPENDS ${source} VERBATIM)
  list(APPEND torvisk_compressed ${output})
endforeach()
add_custom_target(torvisk_documents ALL DEPENDS ${torvisk_compressed})

install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/torvisk.1.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/torvisk-files.5.gz
        DESTINATION ${CMAKE_INSTALL_MANDIR}/man5)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/changelog.gz
              ${CMAKE_CURRENT_BINARY_DIR}/packaging/CHANGELOG.md.gz
        DESTINATION ${TORVISK_DOC_DESTINATION})
# Debian's machine-readable copyright file: TORVISK's licence and those of the
# code compiled into the program with it.
install(FILES ${CMAKE_CURRENT_LIST_DIR}/copyright DESTINATION ${TORVISK_DOC_DESTINATION})
install(FILES ${CMAKE_CURRENT_LIST_DIR}/bash-completion/torvisk
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions)
install(DIRECTORY ${TORVISK_TOP}/examples/ DESTINATION ${TORVISK_DOC_DESTINATION}/examples
        PATTERN .gitattributes EXCLUDE)

# The Debian package. Its prefix is /usr whatever CMAKE_INSTALL_PREFIX says;
# the program finds the installed library through its compiled-in data folder
# (configure with -DCMAKE_INSTALL_PREFIX=/usr to make that /usr/share/torvisk)
# or, relocated, next to its own executable.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME torvisk)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The TORVISK developers")
set(CPACK_PACKAGE_CONTACT "${TORVISK_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "classical laminate theory for flat laminated plates")
set(CPACK_RESOURCE_FILE_LICENSE ${TORVISK_TOP}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${TORVISK_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION science)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"TORVISK computes the stiffness and compliance matrices, the engineering
constants, the thermal and moisture load resultants, the mid-plane strains
and curvatures and the ply strains and stresses of a flat laminated plate of
up to 50 fibre-reinforced plies, with an optional nonstructural core, under
in-plane loads, moments, temperature and moisture.
It offers a question-and-answer session with a paged report, and a command
line that reads case files, evaluates five failure criteria with first- and
last-ply failure, and writes summaries, JSON, CSV and SVG plots.")
# The library dependencies are read off the program itself.
find_program(TORVISK_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(TORVISK_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found: the package's Depends are not versioned")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libgcc-s1, libstdc++6")
endif()
include(CPack)

# The package test is registered with the other end-to-end suites, in
# tests/CMakeLists.txt.
