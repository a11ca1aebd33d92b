# The Debian package, quillbox_<version>_<architecture>.deb, made by CPack from
# what `cmake --install` installs: the window, quillbox-cli with its manual
# page, the desktop entry, the container type, the metainfo and the icons.
# scripts/package builds the programs and runs CPack in build/.

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Quillbox L")
# A placeholder address (example.org is reserved for examples) until the
# project has one of its own.
set(CPACK_PACKAGE_CONTACT "Quillbox L developers <quillbox@example.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "keep text and files encrypted under a password")
set(CPACK_PACKAGE_DESCRIPTION "Quillbox L keeps text and files encrypted under a password: an editor whose
documents exist on disk only as encrypted .sec containers, batch encryption
and decryption of files (optionally hiding their names), and secure deletion.
The containers are byte for byte those of the Windows edition. quillbox-cli
runs the same operations for scripts and servers.")

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
# The libraries the programs link (Qt, the C and C++ runtimes) as
# dpkg-shlibdeps finds them in the binaries.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# GNOME Files shows the context-menu entries through nautilus-python.
set(CPACK_DEBIAN_PACKAGE_SUGGESTS python3-nautilus)
# The password generator draws its words from the system word list.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS wamerican)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA
    "${CMAKE_CURRENT_LIST_DIR}/debian/postinst;${CMAKE_CURRENT_LIST_DIR}/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

# CPack installs what is built and builds nothing itself: a package is made
# from the programs scripts/package has just built, and the package test
# never starts a build of everything in the middle of a test run.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# What Debian asks of every package: its changelog and a machine-readable
# copyright file in /usr/share/doc/quillbox (the changelog compressed
# without a time stamp, so the same tree packs to the same bytes).
include(GNUInstallDirs)
configure_file(${CMAKE_CURRENT_LIST_DIR}/debian/changelog.in
               ${PROJECT_BINARY_DIR}/debian/changelog @ONLY)
execute_process(COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/debian/changelog)
install(FILES ${PROJECT_BINARY_DIR}/debian/changelog.gz ${CMAKE_CURRENT_LIST_DIR}/debian/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

include(CPack)
