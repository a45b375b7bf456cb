# The Debian package: `cpack -G DEB` in a build folder packs what
# `cmake --install` installs, under /usr, into one .deb. Its run-time
# dependencies are read from the libraries and kvhost by dpkg-shlibdeps, so
# they are Debian's library packages (libcairo2, libpango-1.0-0, libx11-6, ...);
# building against the headers also takes the -dev packages of those libraries.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kvmorvax)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR kvMorvax)
set(CPACK_PACKAGE_CONTACT "kvMorvax developers <kvmorvax@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "scheduling controls (a Gantt chart and a schedule view) for Linux")
set(CPACK_PACKAGE_DESCRIPTION "The controls' libraries and headers, the command-line host kvhost, the
CMake package (find_package(kvMorvax)), kvmorvax.pc and the Python automation client kvcom.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The package's own shared libraries (libkvrt.so.5, ...) come with it.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "")
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(type ${lib} TYPE)
  if(type STREQUAL "SHARED_LIBRARY")
    get_target_property(dir ${lib} LIBRARY_OUTPUT_DIRECTORY)
    if(NOT dir)
      get_target_property(dir ${lib} BINARY_DIR)
    endif()
    list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${dir})
  endif()
endforeach()
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libcairo2-dev, libpixman-1-dev, libpango1.0-dev, libx11-dev, pkg-config, python3")
include(CPack)
