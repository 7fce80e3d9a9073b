# The Debian packages: `cpack -G DEB` in a build directory configured with
# -DCMAKE_INSTALL_PREFIX=/usr (so that the libraries land in Debian's multiarch
# directory) makes vkrulers_<version>_<arch>.deb (libraries, package, command)
# and vkrulers-dev_<version>_<arch>.deb (headers, CMake and pkg-config files),
# with vkdesign_<version>_<arch>.deb when the design program is built, of what
# `cmake --install` puts in place.
set(CPACK_PACKAGE_NAME vkrulers)
set(CPACK_PACKAGE_VENDOR "vkrulers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "vkrulers is a C++20 library of two measuring-ruler controls, THRuler and TVRuler, on a
small VCL-style platform layer: a scale along a window edge in custom units with
automatic 1-2-5 steps and formatted labels, or a true length in inches or
millimetres. Cairo draws the rulers to PNG and SVG pictures and prints them to
PDF.")
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_PACKAGE_CONTACT "vkrulers maintainers <vkrulers@localhost>"
    CACHE STRING "Maintainer of the Debian package")
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL Runtime Development)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# Depends of each package from the ELF files it holds.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# vkrulers: the shared libraries, the package vkrulerspkg, the vkruler command
# with its man page, and the guides.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME vkrulers)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
# The libraries' own shlibs file, so that packages built against them depend
# on this one.
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
if(TARGET vkrulers_cairo)
  set(CPACK_DEBIAN_RUNTIME_PACKAGE_RECOMMENDS "fonts-liberation")
endif()

# vkrulers-dev: the public headers, the link names of the libraries,
# vkrulersConfig.cmake and the pkg-config files.
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME vkrulers-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(_vkrulers_dev_depends "vkrulers (= ${PROJECT_VERSION})")
if(TARGET vkrulers_cairo)
  # <vcl/backends/CairoSurface.h> includes <cairo.h>, and vkrulersConfig.cmake
  # and vkrulers-cairo.pc find cairo, pangocairo and fontconfig through pkg-config.
  string(APPEND _vkrulers_dev_depends
         ", libcairo2-dev, libpango1.0-dev, libfontconfig-dev, pkgconf | pkg-config")
endif()
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_DEPENDS "${_vkrulers_dev_depends}")

# vkdesign: the GTK design environment, when it is built.
if(TARGET vkdesign)
  list(APPEND CPACK_COMPONENTS_ALL Design)
  set(CPACK_DEBIAN_DESIGN_PACKAGE_NAME vkdesign)
  set(CPACK_DEBIAN_DESIGN_PACKAGE_SECTION graphics)
  set(CPACK_DEBIAN_DESIGN_PACKAGE_DEPENDS "vkrulers (= ${PROJECT_VERSION})")
  # dpkg-shlibdeps looks for vkdesign's libraries of vkrulers, which are in
  # the other package, in the build tree.
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})
endif()

# vkrulers-gtk, vkrulers-gtk-dev and gir1.2-vkrulers-1.0, when the widgets are built.
include(${CMAKE_CURRENT_LIST_DIR}/VkrulersGtk.cmake)
# vkrulers-qt, vkrulers-qt-dev and vkrulers-qt-designer, when the Qt widgets are built.
include(${CMAKE_CURRENT_LIST_DIR}/VkrulersQt.cmake)

include(CPack)
cpack_add_component(Runtime DISPLAY_NAME "vkrulers" DESCRIPTION "${PROJECT_DESCRIPTION}: libraries and the vkruler command")
if(TARGET vkdesign)
  cpack_add_component(Design DISPLAY_NAME "vkdesign" DEPENDS Runtime
                      DESCRIPTION "${PROJECT_DESCRIPTION}: vkdesign, the GTK design environment")
endif()
cpack_add_component(Development DISPLAY_NAME "vkrulers-dev" DEPENDS Runtime
                    DESCRIPTION "${PROJECT_DESCRIPTION}: headers, CMake and pkg-config files")
