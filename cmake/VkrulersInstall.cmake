# Installation of vkrulers for the programs that build on it: the shared
# libraries with their public headers as the exported target set vkrulers::,
# the package files find_package(vkrulers) and pkg-config read, the vkruler
# command with its man page, the package vkrulerspkg, and the Debian package
# that CPack makes of all of it. Included from the top-level CMakeLists once
# every target exists.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# Where vkrulersConfig.cmake and the package vkrulerspkg.so go, relative to
# the prefix; they follow CMAKE_INSTALL_LIBDIR when the prefix changes.
set(VKRULERS_INSTALL_CMAKEDIR ${CMAKE_INSTALL_LIBDIR}/cmake/vkrulers)
set(VKRULERS_INSTALL_PACKAGEDIR ${CMAKE_INSTALL_LIBDIR}/vkrulers)

# The libraries a consumer links, under the names they have in vkrulers::.
set(_vkrulers_libraries vkrulers_platform vkrulers_rulers vkrulers_packages)
set_target_properties(vkrulers_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(vkrulers_rulers PROPERTIES EXPORT_NAME rulers)
set_target_properties(vkrulers_packages PROPERTIES EXPORT_NAME packages)
if(TARGET vkrulers_cairo)
  list(APPEND _vkrulers_libraries vkrulers_cairo)
  set_target_properties(vkrulers_cairo PROPERTIES EXPORT_NAME cairo)
endif()
if(TARGET vkrulers_cups)
  list(APPEND _vkrulers_libraries vkrulers_cups)
  set_target_properties(vkrulers_cups PROPERTIES EXPORT_NAME cups)
endif()

# An installed tree outside the system's library directories can be moved
# (`cmake --install build --prefix P` puts it elsewhere than configured): it
# finds its own libraries through a run path relative to each file. One in
# /usr needs none (and Debian wants none there).
if(CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_PLATFORM_IMPLICIT_LINK_DIRECTORIES
   OR CMAKE_INSTALL_FULL_LIBDIR IN_LIST CMAKE_CXX_IMPLICIT_LINK_DIRECTORIES)
  set(_vkrulers_relocatable OFF)
else()
  set(_vkrulers_relocatable ON)
endif()
file(RELATIVE_PATH _vkrulers_bin_to_lib ${CMAKE_INSTALL_FULL_BINDIR} ${CMAKE_INSTALL_FULL_LIBDIR})
file(RELATIVE_PATH _vkrulers_pkg_to_lib ${CMAKE_INSTALL_PREFIX}/${VKRULERS_INSTALL_PACKAGEDIR}
     ${CMAKE_INSTALL_FULL_LIBDIR})
# Run paths. CMake's own way, a build run path that installing rewrites in
# the installed copy, pads the build's with empty entries to leave room for
# the rewrite, and the dynamic loader reads an empty entry as the current
# directory: a program of the build tree started in a folder that holds a
# library of the name it needs would load that one. So every program and
# library that is installed is linked with the run path it has in the build
# tree, the build's library directory, followed, for a relocatable
# installation, by the way from the installed file to the installed library
# directory ($ORIGIN/...); installing cuts the run path down to that part, or,
# in the system's directories, removes it. No entry is empty or relative.
#
# vkrulers_run_path(TARGET COMPONENT INSTALL_DIR INSTALL_TO_LIB): TARGET is
# installed (by COMPONENT) in INSTALL_DIR under the prefix, INSTALL_TO_LIB
# away from the installed library directory ("" for that directory itself).
# Call it after the target's install().
function(vkrulers_run_path target component install_dir install_to_lib)
  set(installed "")
  if(_vkrulers_relocatable)
    set(installed "\$ORIGIN")
    string(REGEX REPLACE "/$" "" install_to_lib "${install_to_lib}")
    if(NOT install_to_lib STREQUAL "")
      string(APPEND installed "/${install_to_lib}")
    endif()
  endif()
  set(path "${CMAKE_LIBRARY_OUTPUT_DIRECTORY}")
  if(NOT installed STREQUAL "")
    string(APPEND path ":${installed}")
  endif()
  set_target_properties(${target} PROPERTIES BUILD_WITH_INSTALL_RPATH ON INSTALL_RPATH "${path}")
  set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${install_dir}/$<TARGET_FILE_NAME:${target}>")
  if(installed STREQUAL "")
    install(CODE "file(RPATH_REMOVE FILE \"${file}\")" COMPONENT ${component})
  else()
    install(CODE "file(RPATH_SET FILE \"${file}\" NEW_RPATH \"${installed}\")" COMPONENT ${component})
  endif()
endfunction()

# vkrulers_install_widgets(<target> <export name> <component> <include dir> <pc name>):
# a widget library installed beside the others with an export set of its own
# (vkrulers<Component>Targets.cmake, so that find_package(vkrulers) works
# where only the other libraries are installed), its headers from
# <include dir> and cmake/<pc name>.pc.in, the development files in the
# component <component>Development.
function(vkrulers_install_widgets target export component include_dir pc)
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${export})
  install(TARGETS ${target} EXPORT vkrulers${component}Targets
          LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT ${component}
                  NAMELINK_COMPONENT ${component}Development
          INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
  vkrulers_run_path(${target} ${component} ${CMAKE_INSTALL_LIBDIR} "")
  install(DIRECTORY ${include_dir} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}
          COMPONENT ${component}Development)
  install(EXPORT vkrulers${component}Targets NAMESPACE vkrulers::
          FILE vkrulers${component}Targets.cmake DESTINATION ${VKRULERS_INSTALL_CMAKEDIR}
          COMPONENT ${component}Development)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${pc}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT ${component}Development)
endfunction()

install(TARGETS ${_vkrulers_libraries} EXPORT vkrulersTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT Runtime
                NAMELINK_COMPONENT Development
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
foreach(_vkrulers_library IN LISTS _vkrulers_libraries)
  vkrulers_run_path(${_vkrulers_library} Runtime ${CMAKE_INSTALL_LIBDIR} "")
endforeach()

# Public headers only, each library's from its own include folder (the
# private ones live beside the sources): the platform's with its recording
# backend's, the package subsystem's, the rulers', and the Cairo backend's
# when it is built.
set(_vkrulers_include_dirs platform/include platform/backends/recording/include
    platform/packages/include rulers/include)
if(TARGET vkrulers_cairo)
  list(APPEND _vkrulers_include_dirs platform/backends/cairo/include)
endif()
foreach(_vkrulers_include_dir IN LISTS _vkrulers_include_dirs)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${_vkrulers_include_dir}/
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
          FILES_MATCHING PATTERN "*.h")
endforeach()

if(TARGET vkrulers_cups)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/platform/backends/cups/include/vcl
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT Development
          FILES_MATCHING PATTERN "*.h")
endif()

install(EXPORT vkrulersTargets NAMESPACE vkrulers:: FILE vkrulersTargets.cmake
        DESTINATION ${VKRULERS_INSTALL_CMAKEDIR} COMPONENT Development)
if(TARGET vkrulers_cairo)
  set(VKRULERS_HAVE_CAIRO ON)
else()
  set(VKRULERS_HAVE_CAIRO OFF)
endif()
configure_package_config_file(${CMAKE_CURRENT_LIST_DIR}/vkrulersConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/cmake/vkrulersConfig.cmake
                              INSTALL_DESTINATION ${VKRULERS_INSTALL_CMAKEDIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/cmake/vkrulersConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${PROJECT_BINARY_DIR}/cmake/vkrulersConfig.cmake
              ${PROJECT_BINARY_DIR}/cmake/vkrulersConfigVersion.cmake
        DESTINATION ${VKRULERS_INSTALL_CMAKEDIR} COMPONENT Development)

# pkg-config: vkrulers for the rulers and the platform, vkrulers-cairo for the
# screens and the PDF printer on top of them, vkrulers-packages for loading
# packages and the component palette. Their prefix is the way from
# their own directory up to the prefix, so that they hold wherever the tree is
# installed or unpacked (`cmake --install --prefix`, a Debian package's files
# unpacked anywhere). For /usr the flags name the system's directories by a
# longer way, which the compiler recognises as the same.
file(RELATIVE_PATH _vkrulers_pc_to_prefix ${CMAKE_INSTALL_FULL_LIBDIR}/pkgconfig ${CMAKE_INSTALL_PREFIX})
string(REGEX REPLACE "/$" "" _vkrulers_pc_to_prefix "${_vkrulers_pc_to_prefix}")
set(VKRULERS_PC_PREFIX "\${pcfiledir}/${_vkrulers_pc_to_prefix}")
# libdir and includedir below the prefix, or where they are when given whole.
foreach(_vkrulers_dir LIBDIR INCLUDEDIR)
  if(IS_ABSOLUTE "${CMAKE_INSTALL_${_vkrulers_dir}}")
    set(VKRULERS_PC_${_vkrulers_dir} "${CMAKE_INSTALL_${_vkrulers_dir}}")
  else()
    set(VKRULERS_PC_${_vkrulers_dir} "\${prefix}/${CMAKE_INSTALL_${_vkrulers_dir}}")
  endif()
endforeach()
set(VKRULERS_DL_LIBS_FLAG "")
foreach(_vkrulers_lib IN LISTS CMAKE_DL_LIBS)
  string(APPEND VKRULERS_DL_LIBS_FLAG " -l${_vkrulers_lib}")
endforeach()
string(STRIP "${VKRULERS_DL_LIBS_FLAG}" VKRULERS_DL_LIBS_FLAG)
foreach(_vkrulers_pc vkrulers vkrulers-packages)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/${_vkrulers_pc}.pc.in ${PROJECT_BINARY_DIR}/pkgconfig/${_vkrulers_pc}.pc
                 @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/${_vkrulers_pc}.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endforeach()
if(TARGET vkrulers_cairo)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vkrulers-cairo.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/vkrulers-cairo.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vkrulers-cairo.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endif()

if(TARGET vkrulers_cups)
  configure_file(${CMAKE_CURRENT_LIST_DIR}/vkrulers-cups.pc.in
                 ${PROJECT_BINARY_DIR}/pkgconfig/vkrulers-cups.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/pkgconfig/vkrulers-cups.pc
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig COMPONENT Development)
endif()

if(TARGET vkrulerspkg)
  # A package is loaded by path, never linked against: it lives in a
  # directory of its own, as plug-ins do on Debian.
  install(TARGETS vkrulerspkg LIBRARY DESTINATION ${VKRULERS_INSTALL_PACKAGEDIR} COMPONENT Runtime)
  vkrulers_run_path(vkrulerspkg Runtime ${VKRULERS_INSTALL_PACKAGEDIR} "${_vkrulers_pkg_to_lib}")
  # Installing changes the package's run path: it is sealed again.
  install(CODE "execute_process(COMMAND \"$<TARGET_FILE:vkrulers_package_seal>\"
    \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${VKRULERS_INSTALL_PACKAGEDIR}/vkrulerspkg.so\"
    COMMAND_ERROR_IS_FATAL ANY)" COMPONENT Runtime)
endif()

# vkruler finds its CUPS module at ${VKRULERS_HELPER_DIR}/ beside the
# platform library: that folder under the library directory is the package
# directory.
if(NOT "${CMAKE_INSTALL_LIBDIR}/${VKRULERS_HELPER_DIR}" STREQUAL "${VKRULERS_INSTALL_PACKAGEDIR}")
  message(FATAL_ERROR "vkruler's modules must be installed in ${VKRULERS_INSTALL_PACKAGEDIR}")
endif()
if(TARGET vkruler_cups)
  install(TARGETS vkruler_cups LIBRARY DESTINATION ${VKRULERS_INSTALL_PACKAGEDIR} COMPONENT Runtime)
  vkrulers_run_path(vkruler_cups Runtime ${VKRULERS_INSTALL_PACKAGEDIR} "${_vkrulers_pkg_to_lib}")
endif()
# vkdesign's CUPS module, the same way, in the design program's package.
if(TARGET vkdesign_cups)
  install(TARGETS vkdesign_cups LIBRARY DESTINATION ${VKRULERS_INSTALL_PACKAGEDIR} COMPONENT Design)
  vkrulers_run_path(vkdesign_cups Design ${VKRULERS_INSTALL_PACKAGEDIR} "${_vkrulers_pkg_to_lib}")
endif()

# The programs. Without a package file named, they load the installed
# package: VKRULER_INSTALLED_PACKAGE is its path relative to their directory.
file(RELATIVE_PATH _vkrulers_bin_to_package ${CMAKE_INSTALL_FULL_BINDIR}
     ${CMAKE_INSTALL_PREFIX}/${VKRULERS_INSTALL_PACKAGEDIR}/vkrulerspkg.so)
foreach(_vkrulers_tool vkruler vkdesign)
  if(TARGET ${_vkrulers_tool})
    target_compile_definitions(${_vkrulers_tool}
                               PRIVATE VKRULER_INSTALLED_PACKAGE="${_vkrulers_bin_to_package}")
    # The GTK design program is a Debian package of its own, so that the
    # libraries do not pull in GTK.
    if(_vkrulers_tool STREQUAL "vkdesign")
      set(_vkrulers_component Design)
    else()
      set(_vkrulers_component Runtime)
    endif()
    install(TARGETS ${_vkrulers_tool} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR}
            COMPONENT ${_vkrulers_component})
    vkrulers_run_path(${_vkrulers_tool} ${_vkrulers_component} ${CMAKE_INSTALL_BINDIR}
                      "${_vkrulers_bin_to_lib}")
  endif()
endforeach()
if(TARGET vkruler)
  if(VKRULERS_BUILD_MAN)
    include(${CMAKE_CURRENT_LIST_DIR}/VkrulerManPage.cmake)
  endif()
endif()

install(FILES ${PROJECT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT Runtime
        FILES_MATCHING PATTERN "*.md")

include(${CMAKE_CURRENT_LIST_DIR}/VkrulersDebian.cmake)
