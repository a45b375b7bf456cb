# The library as a package: what `cmake --install` puts where, the CMake
# package (kvMorvaxConfig.cmake), kvmorvax.pc and the Debian package.
#
# Included once every folder has made its targets. It installs every library
# the project builds outside tests/ and bench/, and the headers of the folders
# those libraries come from, so a library joins the package by being built.

include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(KV_INCLUDE_SUBDIR kvmorvax)
set(KV_INSTALL_INCLUDEDIR ${CMAKE_INSTALL_INCLUDEDIR}/${KV_INCLUDE_SUBDIR})
set(KV_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/kvMorvax)
set(KV_INSTALL_DATADIR ${CMAKE_INSTALL_DATADIR}/kvmorvax)
# Debian's interpreters look here whatever the prefix's library folder.
set(KV_INSTALL_PYTHONDIR lib/python3/dist-packages)

# kv_path_within(PATH DIR OUT): whether PATH is DIR or lies below it.
function(kv_path_within path dir out)
  set(within FALSE)
  if(IS_ABSOLUTE "${path}")
    cmake_path(IS_PREFIX dir "${path}" NORMALIZE within)
  endif()
  set(${out} ${within} PARENT_SCOPE)
endfunction()

# kv_library_targets(DIR OUT): the libraries made in DIR and below it, tests
# and benchmarks left out.
function(kv_library_targets dir out)
  set(found "")
  foreach(skip tests bench)
    kv_path_within("${dir}" "${PROJECT_SOURCE_DIR}/${skip}" within)
    if(within)
      set(${out} "" PARENT_SCOPE)
      return()
    endif()
  endforeach()
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(t ${targets})
    get_target_property(type ${t} TYPE)
    get_target_property(excluded ${t} EXCLUDE_FROM_ALL)
    if(type MATCHES "^(STATIC|SHARED|MODULE)_LIBRARY$" AND NOT excluded)
      list(APPEND found ${t})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    kv_library_targets(${sub} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

kv_library_targets(${PROJECT_SOURCE_DIR} KV_PACKAGE_LIBRARIES)

# A library names its headers by the repository root (or, for generated code,
# the build tree's root); once installed both are the one include folder.
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(dirs ${lib} INTERFACE_INCLUDE_DIRECTORIES)
  if(NOT dirs)
    continue()
  endif()
  set(fixed "")
  set(changed FALSE)
  foreach(d ${dirs})
    kv_path_within("${d}" "${PROJECT_SOURCE_DIR}" in_source)
    kv_path_within("${d}" "${PROJECT_BINARY_DIR}" in_build)
    if(in_source OR in_build)
      list(APPEND fixed "$<BUILD_INTERFACE:${d}>")
      set(changed TRUE)
    else()
      list(APPEND fixed "${d}")
    endif()
  endforeach()
  if(changed)
    list(APPEND fixed "$<INSTALL_INTERFACE:${KV_INSTALL_INCLUDEDIR}>")
    set_target_properties(${lib} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${fixed}")
  endif()
endforeach()

# Shared libraries carry the major version in their SONAME, and find the
# others of the package beside them; kvhost finds them in ../lib.
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(type ${lib} TYPE)
  get_target_property(version ${lib} VERSION)
  if(type STREQUAL "SHARED_LIBRARY" AND NOT version)
    set_target_properties(${lib} PROPERTIES VERSION ${PROJECT_VERSION} SOVERSION ${PROJECT_VERSION_MAJOR})
  endif()
  if(type MATCHES "^(SHARED|MODULE)_LIBRARY$")
    set_target_properties(${lib} PROPERTIES INSTALL_RPATH "$ORIGIN")
  endif()
  target_compile_features(${lib} INTERFACE cxx_std_20)
  # Code built with the sanitizers links only with their run-time libraries.
  if(KV_SANITIZE)
    target_link_options(${lib} INTERFACE "$<INSTALL_INTERFACE:-fsanitize=${KV_SANITIZE}>")
  endif()
endforeach()
set_target_properties(kvhost PROPERTIES INSTALL_RPATH "$ORIGIN/../${CMAKE_INSTALL_LIBDIR}")

install(TARGETS ${KV_PACKAGE_LIBRARIES} EXPORT kvMorvaxTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
  LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS kvhost RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Headers: every folder a library is built from, with the folders below it,
# at the place it has in the source tree.
set(header_dirs "")
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(src ${lib} SOURCE_DIR)
  list(APPEND header_dirs ${src})
endforeach()
list(REMOVE_DUPLICATES header_dirs)
foreach(src ${header_dirs})
  # A folder inside another one already installed comes with it.
  set(inside FALSE)
  foreach(other ${header_dirs})
    kv_path_within("${src}" "${other}" within)
    if(within AND NOT other STREQUAL src)
      set(inside TRUE)
    endif()
  endforeach()
  file(RELATIVE_PATH rel ${PROJECT_SOURCE_DIR} ${src})
  if(inside OR rel STREQUAL "")
    continue()
  endif()
  # File by file, so that folders without headers stay out of the package.
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS ${src}/*.h ${src}/*.hpp)
  foreach(header ${headers})
    get_filename_component(folder ${header} DIRECTORY)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
    install(FILES ${header} DESTINATION ${KV_INSTALL_INCLUDEDIR}/${folder})
  endforeach()
endforeach()

# Generated type libraries: their headers beside the others, the data the
# Python client reads and the description they come from under share/.
get_property(typelibs GLOBAL PROPERTY KV_TYPELIBS)
foreach(entry ${typelibs})
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 name)
  list(GET entry 1 description)
  list(GET entry 2 out)
  list(GET entry 3 maker)
  kv_path_within("${maker}" "${PROJECT_SOURCE_DIR}/tests" in_tests)
  kv_path_within("${maker}" "${PROJECT_SOURCE_DIR}/bench" in_bench)
  if(in_tests OR in_bench)
    continue()
  endif()
  file(RELATIVE_PATH rel ${PROJECT_BINARY_DIR} ${out})
  install(FILES ${out}/typelib/${name}.h DESTINATION ${KV_INSTALL_INCLUDEDIR}/${rel}/typelib)
  install(FILES ${out}/typelib/${name}_typelib.py ${description} DESTINATION ${KV_INSTALL_DATADIR})
endforeach()

# The Python client, as Debian's interpreters find it.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/host/python/kvcom DESTINATION ${KV_INSTALL_PYTHONDIR}
  FILES_MATCHING PATTERN "*.py" PATTERN "__pycache__" EXCLUDE)

# The CMake package. Its imported targets link the same Cairo, Pango and X11
# targets as the build did, made again from the same pkg-config modules.
set(KV_CONFIG_DEPENDENCIES "")
set(pkg_targets "")
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  foreach(l ${links})
    if(l MATCHES "^PkgConfig::(.+)$")
      list(APPEND pkg_targets ${CMAKE_MATCH_1})
    endif()
  endforeach()
endforeach()
list(REMOVE_DUPLICATES pkg_targets)
set(KV_PC_REQUIRES "")
foreach(prefix ${pkg_targets})
  # FindPkgConfig keeps each call's arguments; the modules are what is not a keyword.
  set(modules ${__pkg_config_arguments_${prefix}})
  list(REMOVE_ITEM modules REQUIRED QUIET IMPORTED_TARGET GLOBAL NO_CMAKE_PATH NO_CMAKE_ENVIRONMENT_PATH)
  if(NOT modules)
    message(FATAL_ERROR "PkgConfig::${prefix} is linked by a library of the package, but its pkg-config modules are unknown")
  endif()
  string(REPLACE ";" " " modules_text "${modules}")
  string(APPEND KV_CONFIG_DEPENDENCIES
    "if(NOT TARGET PkgConfig::${prefix})\n"
    "  pkg_check_modules(${prefix} REQUIRED QUIET IMPORTED_TARGET ${modules_text})\n"
    "endif()\n")
  list(APPEND KV_PC_REQUIRES ${modules})
endforeach()
list(REMOVE_DUPLICATES KV_PC_REQUIRES)

install(EXPORT kvMorvaxTargets NAMESPACE kvMorvax:: DESTINATION ${KV_INSTALL_CMAKEDIR})
configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/kvMorvaxConfig.cmake.in
  ${PROJECT_BINARY_DIR}/package/kvMorvaxConfig.cmake
  INSTALL_DESTINATION ${KV_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/kvMorvaxConfigVersion.cmake
  VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/kvMorvaxConfig.cmake
  ${PROJECT_BINARY_DIR}/package/kvMorvaxConfigVersion.cmake DESTINATION ${KV_INSTALL_CMAKEDIR})

# kvmorvax.pc: the libraries in link order, each before those it needs.
set(KV_PC_ORDER "")
function(kv_link_order lib)
  get_property(visiting GLOBAL PROPERTY KV_PC_VISITING_${lib})
  if(visiting)
    return()
  endif()
  set_property(GLOBAL PROPERTY KV_PC_VISITING_${lib} TRUE)
  get_target_property(links ${lib} INTERFACE_LINK_LIBRARIES)
  foreach(l ${links})
    if(l IN_LIST KV_PACKAGE_LIBRARIES)
      kv_link_order(${l})
    endif()
  endforeach()
  get_property(order GLOBAL PROPERTY KV_PC_ORDER)
  set_property(GLOBAL PROPERTY KV_PC_ORDER ${lib} ${order})
endfunction()
foreach(lib ${KV_PACKAGE_LIBRARIES})
  get_target_property(type ${lib} TYPE)
  if(NOT type STREQUAL "MODULE_LIBRARY")
    kv_link_order(${lib})
  endif()
endforeach()
get_property(order GLOBAL PROPERTY KV_PC_ORDER)
set(KV_PC_LIBS "")
foreach(lib ${order})
  get_target_property(name ${lib} OUTPUT_NAME)
  if(NOT name)
    set(name ${lib})
  endif()
  string(APPEND KV_PC_LIBS " -l${name}")
endforeach()
string(REPLACE ";" " " KV_PC_REQUIRES "${KV_PC_REQUIRES}")
# The .pc file finds the prefix from where it lies, so the package can move.
file(RELATIVE_PATH KV_PC_PREFIX_FROM_PCDIR /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" KV_PC_PREFIX_FROM_PCDIR "${KV_PC_PREFIX_FROM_PCDIR}")
set(KV_PC_LINK_FLAGS "-pthread")
set(KV_PC_CFLAGS "")
if(KV_SANITIZE)
  string(APPEND KV_PC_LINK_FLAGS " -fsanitize=${KV_SANITIZE}")
endif()
configure_file(${PROJECT_SOURCE_DIR}/cmake/kvmorvax.pc.in ${PROJECT_BINARY_DIR}/package/kvmorvax.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/kvmorvax.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
include(${CMAKE_CURRENT_LIST_DIR}/KvDebian.cmake)
