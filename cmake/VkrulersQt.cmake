# Installation and Debian packages of vkrulers-qt, when it is built: the
# library with its headers as vkrulers::qt (an export set of its own, so that
# find_package(vkrulers) works where only the other libraries are installed),
# vkrulers-qt6.pc, and the Qt Designer plugin where Qt looks for plugins, as
# the packages vkrulers-qt, vkrulers-qt-dev and vkrulers-qt-designer.
# Included by VkrulersDebian.cmake before CPack.
if(NOT TARGET vkrulers_qt)
  return()
endif()
include(CPackComponent)

vkrulers_install_widgets(vkrulers_qt qt Qt ${PROJECT_SOURCE_DIR}/qt/include/vkrulers-qt
                         vkrulers-qt6)

# The designer plugin goes where Qt's own plugins are when the prefix is
# Qt's (Debian: /usr/lib/<multiarch>/qt6/plugins/designer), else to
# lib/qt6/plugins/designer below the prefix, for QT_PLUGIN_PATH.
file(RELATIVE_PATH _vkrulers_qt_plugins_below ${CMAKE_INSTALL_PREFIX} ${VKRULERS_QT_SYSTEM_PLUGIN_DIR})
if(_vkrulers_qt_plugins_below MATCHES "^\\.\\.")
  set(VKRULERS_QT_INSTALL_PLUGINDIR ${CMAKE_INSTALL_LIBDIR}/qt6/plugins)
else()
  set(VKRULERS_QT_INSTALL_PLUGINDIR ${_vkrulers_qt_plugins_below})
endif()
file(RELATIVE_PATH _vkrulers_plugin_to_lib
     ${CMAKE_INSTALL_PREFIX}/${VKRULERS_QT_INSTALL_PLUGINDIR}/designer ${CMAKE_INSTALL_FULL_LIBDIR})
install(TARGETS vkrulers_designer LIBRARY DESTINATION ${VKRULERS_QT_INSTALL_PLUGINDIR}/designer
        COMPONENT QtDesigner)
vkrulers_run_path(vkrulers_designer QtDesigner ${VKRULERS_QT_INSTALL_PLUGINDIR}/designer
                  "${_vkrulers_plugin_to_lib}")

list(APPEND CPACK_COMPONENTS_ALL Qt QtDevelopment QtDesigner)
set(CPACK_DEBIAN_QT_PACKAGE_NAME vkrulers-qt)
set(CPACK_DEBIAN_QT_PACKAGE_SECTION libs)
set(CPACK_DEBIAN_QT_PACKAGE_DEPENDS "vkrulers (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_QT_PACKAGE_GENERATE_SHLIBS ON)
set(CPACK_DEBIAN_QT_PACKAGE_GENERATE_SHLIBS_POLICY ">=")
set(CPACK_DEBIAN_QTDEVELOPMENT_PACKAGE_NAME vkrulers-qt-dev)
set(CPACK_DEBIAN_QTDEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_QTDEVELOPMENT_PACKAGE_DEPENDS
    "vkrulers-qt (= ${PROJECT_VERSION}), vkrulers-dev (= ${PROJECT_VERSION}), qt6-base-dev")
set(CPACK_DEBIAN_QTDESIGNER_PACKAGE_NAME vkrulers-qt-designer)
set(CPACK_DEBIAN_QTDESIGNER_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_QTDESIGNER_PACKAGE_DEPENDS "vkrulers-qt (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_QTDESIGNER_PACKAGE_RECOMMENDS "qt6-tools-dev-tools")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${CMAKE_LIBRARY_OUTPUT_DIRECTORY})

cpack_add_component(Qt DISPLAY_NAME "vkrulers-qt" DEPENDS Runtime
                    DESCRIPTION "${PROJECT_DESCRIPTION}: the rulers as Qt 6 widgets")
cpack_add_component(QtDevelopment DISPLAY_NAME "vkrulers-qt-dev" DEPENDS Qt Development
                    DESCRIPTION "${PROJECT_DESCRIPTION}: headers and files for building with the Qt 6 widgets")
cpack_add_component(QtDesigner DISPLAY_NAME "vkrulers-qt-designer" DEPENDS Qt
                    DESCRIPTION "${PROJECT_DESCRIPTION}: the Qt Designer plugin with both rulers in the group VkGraph")
