# The Windows packages: cpack in a cross-built build folder with the windows
# (scripts/package-windows makes both into build-win/packages/).
#
#   ZIP   the portable program folder: rvm.exe and rvmtool.exe with the DLLs
#         they need, Qt's plugins, data\, qm.rav and help.html beside them.
#         It has no marker, so the program keeps its data in its own folder,
#         wherever the folder is unpacked.
#   NSIS  an installer into Program Files laid out as the Debian package is:
#         the programs in bin\, the read-only templates in share\rvm\ with the
#         marker "installed-copy", so that the installed program works in the
#         user's own %APPDATA%\rvm (see src/core/base/program_place.h). Its
#         uninstaller removes the program and leaves that folder.
#
# The two are two install components of one set of rules below; each
# generator packs one of them (CPackWindowsGenerators.cmake).

set(RVM_TEMPLATES_DEST share/rvm)

# The mingw runtime the programs and Qt link against.
set(RVM_WIN_RUNTIME_DLLS)
foreach(dll libstdc++-6.dll libgcc_s_seh-1.dll libwinpthread-1.dll)
  execute_process(COMMAND ${CMAKE_CXX_COMPILER} -print-file-name=${dll}
                  OUTPUT_VARIABLE path OUTPUT_STRIP_TRAILING_WHITESPACE)
  if(NOT IS_ABSOLUTE "${path}" OR NOT EXISTS "${path}")
    message(FATAL_ERROR "The compiler does not know where ${dll} is (${path})")
  endif()
  file(REAL_PATH "${path}" path)
  list(APPEND RVM_WIN_RUNTIME_DLLS "${path}")
endforeach()

if(RVM_BUILD_GUI)
  set(qtbin "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_BINS}")
  set(qtplugins "${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}")
  set(RVM_WIN_QT_DLLS)
  foreach(module Core Gui Widgets PrintSupport)
    list(APPEND RVM_WIN_QT_DLLS "${qtbin}/Qt6${module}.dll")
  endforeach()
  # The windows' platform, and the offscreen one the tool writes PDF with.
  set(RVM_WIN_PLATFORMS "${qtplugins}/platforms/qwindows.dll"
                        "${qtplugins}/platforms/qoffscreen.dll")
  # The native look (the Vista style); printing needs no plugin on Windows.
  file(GLOB RVM_WIN_STYLES "${qtplugins}/styles/*.dll")
  file(GLOB RVM_WIN_PRINTSUPPORT "${qtplugins}/printsupport/*.dll")
  foreach(f ${RVM_WIN_QT_DLLS} ${RVM_WIN_PLATFORMS})
    if(NOT EXISTS "${f}")
      message(FATAL_ERROR "The cross-built Qt lacks ${f}")
    endif()
  endforeach()
  # Qt's own dialogs in Bulgarian: the build machine's Qt translations are of
  # the same Qt release (Debian's qt6-translations-l10n).
  set(RVM_WIN_QT_BG "${QT_HOST_PATH}/share/qt6/translations/qtbase_bg.qm")
  if(NOT EXISTS "${RVM_WIN_QT_BG}")
    message(WARNING "No qtbase_bg.qm (qt6-translations-l10n): Qt's dialogs stay in English")
    set(RVM_WIN_QT_BG)
  endif()
endif()

# One copy of the program: its programs and DLLs in `bindir`, its templates
# in `templatedir`.
function(rvm_install_windows component bindir templatedir)
  install(TARGETS rvmtool RUNTIME DESTINATION ${bindir} COMPONENT ${component})
  install(FILES ${RVM_WIN_RUNTIME_DLLS} DESTINATION ${bindir} COMPONENT ${component})
  if(RVM_BUILD_GUI)
    install(TARGETS rvm RUNTIME DESTINATION ${bindir} COMPONENT ${component})
    install(FILES ${RVM_WIN_QT_DLLS} ${CMAKE_SOURCE_DIR}/packaging/windows/qt.conf
            DESTINATION ${bindir} COMPONENT ${component})
    install(FILES ${RVM_WIN_PLATFORMS} DESTINATION ${bindir}/platforms COMPONENT ${component})
    if(RVM_WIN_STYLES)
      install(FILES ${RVM_WIN_STYLES} DESTINATION ${bindir}/styles COMPONENT ${component})
    endif()
    if(RVM_WIN_PRINTSUPPORT)
      install(FILES ${RVM_WIN_PRINTSUPPORT} DESTINATION ${bindir}/printsupport
              COMPONENT ${component})
    endif()
    if(RVM_WIN_QT_BG)
      install(FILES ${RVM_WIN_QT_BG} DESTINATION ${bindir}/translations COMPONENT ${component})
    endif()
  endif()
  install(FILES ${CMAKE_SOURCE_DIR}/data/dist/qm.rav ${CMAKE_SOURCE_DIR}/data/dist/help.html
          DESTINATION ${templatedir} COMPONENT ${component})
  file(GLOB schemas CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/*.xsd)
  install(FILES ${schemas} ${RVM_CLASSIFIER_DB} DESTINATION ${templatedir}/data
          COMPONENT ${component})
  # The lists the database is made of, for "rvmtool classifiers build".
  install(DIRECTORY ${CMAKE_SOURCE_DIR}/data/classifiers DESTINATION ${templatedir}/data
          COMPONENT ${component})
  # The DLLs come unstripped (libstdc++ alone is 23 MB with its symbols);
  # "cmake --install --strip" and cpack (CPACK_STRIP_FILES) strip them all.
  install(CODE "
    if(CMAKE_INSTALL_DO_STRIP)
      file(GLOB_RECURSE binaries \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${bindir}/*.dll\")
      foreach(b \${binaries})
        execute_process(COMMAND \"${CMAKE_STRIP}\" --strip-unneeded \"\${b}\"
                        RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR \"strip \${b} failed\")
        endif()
      endforeach()
    endif()" COMPONENT ${component})
endfunction()

rvm_install_windows(portable . .)
rvm_install_windows(installed bin ${RVM_TEMPLATES_DEST})
install(FILES ${CMAKE_SOURCE_DIR}/packaging/windows/installed-copy
        DESTINATION ${RVM_TEMPLATES_DEST} COMPONENT installed)

# The program file's icon and version, as Explorer and the Start menu show
# them.
if(RVM_BUILD_GUI)
  enable_language(RC)
  set(RVM_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/rvm.ico)
  configure_file(${CMAKE_SOURCE_DIR}/packaging/windows/rvm.rc.in ${CMAKE_BINARY_DIR}/rvm.rc @ONLY)
  target_sources(rvm PRIVATE ${CMAKE_BINARY_DIR}/rvm.rc)
  # A windows program: started from the Start menu it opens no console.
  set_target_properties(rvm PROPERTIES WIN32_EXECUTABLE ON)
endif()

set(CPACK_PACKAGE_NAME rvm)
set(CPACK_PACKAGE_VENDOR "RVM")
set(CPACK_PACKAGE_CONTACT "RVM developers <rvm@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Notifications of employment contracts for the Bulgarian revenue agency")
set(CPACK_PACKAGE_FILE_NAME rvm-${PROJECT_VERSION}-win64-setup)
set(CPACK_PACKAGE_INSTALL_DIRECTORY RVM)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY RVM)
set(CPACK_GENERATOR "ZIP;NSIS")
set(CPACK_STRIP_FILES ON)
# The installer's share; the generators file swaps in the portable one for
# the zip.
set(CPACK_INSTALL_CMAKE_PROJECTS "${CMAKE_BINARY_DIR};rvm;installed;/")
configure_file(${CMAKE_CURRENT_LIST_DIR}/CPackWindowsGenerators.cmake.in
               ${CMAKE_BINARY_DIR}/CPackWindowsGenerators.cmake @ONLY)
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackWindowsGenerators.cmake)

# NSIS: a 64-bit Unicode installer into "Program Files\RVM", for all users
# when run as an administrator, with a Start-menu entry for rvm.exe.
set(CPACK_NSIS_DEFINES "Unicode true\n  Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_PACKAGE_NAME "РВМ на ЗЕФ ${PROJECT_VERSION}")
set(CPACK_NSIS_DISPLAY_NAME "РВМ на ЗЕФ ${PROJECT_VERSION}")
set(CPACK_PACKAGE_EXECUTABLES "rvm;РВМ на ЗЕФ")
set(CPACK_NSIS_MUI_ICON ${CMAKE_SOURCE_DIR}/packaging/windows/rvm.ico)
set(CPACK_NSIS_MUI_UNIICON ${CMAKE_SOURCE_DIR}/packaging/windows/rvm.ico)
set(CPACK_NSIS_INSTALLED_ICON_NAME "bin\\\\rvm.exe")
set(CPACK_NSIS_IGNORE_LICENSE_PAGE ON)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
set(CPACK_NSIS_MANIFEST_DPI_AWARE ON)
set(CPACK_NSIS_COMPRESSOR "/SOLID lzma")
include(CPack)
