# Installation and Debian packages of vkrulers-gtk, when it is built: the
# library with its headers as vkrulers::gtk (an export set of its own, so that
# find_package(vkrulers) works where only the other libraries are installed),
# vkrulers-gtk4.pc, the introspection data where GObject introspection looks
# for it, and the packages vkrulers-gtk, vkrulers-gtk-dev and
# gir1.2-vkrulers-1.0. Included by VkrulersDebian.cmake before CPack.
if(NOT TARGET vkrulers_gtk)
  return()
endif()
include(CPackComponent)

vkrulers_install_widgets(vkrulers_gtk gtk Gtk ${PROJECT_SOURCE_DIR}/gtk/include/vkrulers-gtk
                         vkrulers-gtk4)

if(TARGET vkrulers_gir)
  # Where GObject introspection looks: on Debian /usr/lib/<multiarch>/girepository-1.0
  # for the typelib, /usr/share/gir-1.0 for the .gir that other scanners include.
  install(FILES ${VKRULERS_GIR_DIR}/VkRulers-1.0.typelib
          DESTINATION ${CMAKE_INSTALL_LIBDIR}/girepository-1.0 COMPONENT Typelib)
  install(FILES ${VKRULERS_GIR_DIR}/VkRulers-1.0.gir
          DESTINATION ${CMAKE_INSTALL_DATADIR}/gir-1.0 COMPONENT GtkDevelopment)
endif()

list(APPEND CPACK_COMPONENTS_ALL Gtk GtkDevelopment)
set(CPACK_DEBIAN_GTK_PACKAGE_NAME vkrulers-gtk)
set(CPACK_DEBIAN_GTK_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_GTK_PACKAGE_DEPENDS "vkrulers (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_GTK_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_GTK_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_GTKDEVELOPMENT_PACKAGE_NAME vkrulers-gtk-dev)
set(CPACK_DEBIAN_GTKDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_GTKDEVELOPMENT_PACKAGE_DEPENDS
    "vkrulers-gtk (= ${PROJECT_VERSION}), vkrulers-dev (= ${PROJECT_VERSION}), libgtk-4-dev")
if(TARGET vkrulers_gir)
  list(APPEND CPACK_COMPONENTS_ALL Typelib)
  set(CPACK_DEBIAN_TYPELIB_PACKAGE_NAME gir1.2-vkrulers-1.0)
  set(CPACK_DEBIAN_TYPELIB_PACKAGE_SECTION introspection)
  set(CPACK_DEBIAN_TYPELIB_PACKAGE_DEPENDS
      "vkrulers-gtk (= ${PROJECT_VERSION}), gir1.2-gtk-4.0, gir1.2-glib-2.0")
endif()
# dpkg-shlibdeps looks for the library's libraries of vkrulers, which are in
# another package, in the build tree.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

cpack_add_component(Gtk DISPLAY_NAME "vkrulers-gtk" DEPENDS Runtime
                    DESCRIPTION "${PROJECT_DESCRIPTION}: the rulers as GTK 4 widgets")
cpack_add_component(GtkDevelopment DISPLAY_NAME "vkrulers-gtk-dev" DEPENDS Gtk Development
                    DESCRIPTION "${PROJECT_DESCRIPTION}: headers and files for building with the GTK 4 widgets")
if(TARGET vkrulers_gir)
  cpack_add_component(Typelib DISPLAY_NAME "gir1.2-vkrulers-1.0" DEPENDS Gtk
                      DESCRIPTION "${PROJECT_DESCRIPTION}: the GTK 4 widgets for Python and GJS")
endif()
if(TARGET vkdesign)
  # vkdesign takes its screen from the widgets' library.
  string(APPEND CPACK_DEBIAN_DESIGN_PACKAGE_DEPENDS ", vkrulers-gtk (= ${PROJECT_VERSION})")
endif()
