# Install layout: the program lives in its own folder with the backend's `core/` and the
# assets beside it, where it looks for them; bin/ holds a link to it, and the desktop entry and
# icon go where desktop menus find them.
include(GNUInstallDirs)

# The capsule bar's own program sits beside the main one, where the main process looks for it.
install(TARGETS kestrova_desk kestrova_capsule RUNTIME DESTINATION ${KESTROVA_INSTALL_DIR})
if(KESTROVA_LIBRARY_TYPE STREQUAL "SHARED")
  install(TARGETS kestrova_app kestrova_host kestrova_channel kestrova_platform kestrova_core_base
    kestrova_files kestrova_match kestrova_documents kestrova_images kestrova_convert kestrova_ocr
    LIBRARY DESTINATION ${KESTROVA_INSTALL_DIR})
endif()
install(FILES assets/icons/app_icon.svg DESTINATION ${KESTROVA_INSTALL_DIR}/assets/icons)
install(FILES assets/kestrova.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES assets/icons/app_icon.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps
  RENAME kestrova.svg)
# A relative link, so the tree can be moved (DESTDIR, CPack staging) and still work.
install(CODE "
  set(_bin \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}\")
  file(MAKE_DIRECTORY \"\${_bin}\")
  file(CREATE_LINK ../${KESTROVA_INSTALL_DIR}/kestrova_desk \"\${_bin}/kestrova_desk\" SYMBOLIC)
")

# `cpack -G DEB` packages the same tree. Shared libraries are found by dpkg-shlibdeps; the QML
# modules, plug-ins and programs the program loads at run time are named here.
set(CPACK_PACKAGE_NAME kestrova)
set(CPACK_PACKAGE_VENDOR Kestrova)
set(CPACK_PACKAGE_CONTACT "Kestrova developers <dev@kestrova.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Keyboard-first local smart workbench (青梭)")
set(CPACK_PACKAGE_INSTALL_DIRECTORY kestrova)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
  "python3, xdg-utils, qml6-module-qtqml, qml6-module-qtqml-workerscript, \
qml6-module-qtqml-models, qml6-module-qtquick, qml6-module-qtquick-controls, \
qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-window, \
qml6-module-qtquick-shapes, qml6-module-qt5compat-graphicaleffects, libqt6svg6")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "fonts-noto-cjk, libgl1-mesa-dri, gnome-keyring")
include(CPack)
