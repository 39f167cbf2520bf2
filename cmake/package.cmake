# The Debian package: cpack -G DEB in a built build folder (see the README).
#
# Installed, the programs lie in <prefix>/bin and their read-only templates in
# <prefix>/share/rvm, marked as such by the file "installed-copy"; the program
# finds them at "../share/rvm" from its own folder and copies them into the
# user's own folder on the first start. The two paths must stay in step with
# InstalledTemplatesRelative in src/core/base/program_place.h.

# The Windows build makes a portable zip and an installer instead.
if(WIN32)
  include(${CMAKE_CURRENT_LIST_DIR}/windows/package.cmake)
  return()
endif()

set(RVM_TEMPLATES_DEST share/rvm)

install(TARGETS rvmtool RUNTIME DESTINATION bin)
if(RVM_BUILD_GUI)
  install(TARGETS rvm RUNTIME DESTINATION bin)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/rvm.desktop DESTINATION share/applications)
  install(FILES ${CMAKE_SOURCE_DIR}/packaging/rvm.svg
          DESTINATION share/icons/hicolor/scalable/apps)
endif()
install(FILES ${CMAKE_SOURCE_DIR}/packaging/installed-copy
              ${CMAKE_SOURCE_DIR}/data/dist/qm.rav
              ${CMAKE_SOURCE_DIR}/data/dist/help.html
        DESTINATION ${RVM_TEMPLATES_DEST})
file(GLOB RVM_SCHEMAS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.xsd)
install(FILES ${RVM_SCHEMAS} ${RVM_CLASSIFIER_DB} DESTINATION ${RVM_TEMPLATES_DEST}/data)
# The lists the database is made of, for "rvmtool classifiers build".
install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/classifiers DESTINATION ${RVM_TEMPLATES_DEST}/data)

set(CPACK_PACKAGE_NAME rvm)
set(CPACK_PACKAGE_VENDOR "RVM")
set(CPACK_PACKAGE_CONTACT "RVM developers <rvm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Notifications of employment contracts for the Bulgarian revenue agency")
set(CPACK_PACKAGE_DESCRIPTION
    "Keeps the notifications about employment contracts (Art. 62 of the Labour Code) and\n\
about a change of employer (Art. 123) of one active employer at a time, checks them,\n\
writes the agency's XML files, checks files made elsewhere and prints a cover letter.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Qt's own dialogs in Bulgarian.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS qt6-translations-l10n)
include(CPack)

# The package is made of a plain build; a sanitizer build is for the tests.
if(RVM_BUILD_TESTS AND RVM_BUILD_GUI AND NOT CMAKE_CXX_FLAGS MATCHES "sanitize")
  add_test(NAME package_deb
           COMMAND ${CMAKE_SOURCE_DIR}/packaging/test-package ${CMAKE_BINARY_DIR}
                   ${CMAKE_SOURCE_DIR}/tests/fixtures)
  # cpack compresses some 60 MB; the program's start under load is slow.
  set_tests_properties(package_deb PROPERTIES TIMEOUT 300 ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endif()
