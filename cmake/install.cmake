# `make install` and the .deb (CPack), the same files in both: the launcher in games/, the
# program in libexec/zarvoni/, its 18 data files in share/zarvoni/, the desktop entry, the
# icon, the AppStream metainfo, the manual page and, in share/doc/zarvoni/, the copyright and
# the changelog. The launcher, the desktop entry, the metainfo and the manual name the
# installed paths, so they are written when installing, under the prefix of that install
# (cpack installs under its own prefix, /usr). The manual and the changelog go compressed as
# Debian's policy asks, by gzip -9n, which stores no name or time: the same bytes each time.
include(GNUInstallDirs)
set(ZARVONI_INSTALL_GAMES_DIR games CACHE STRING "Where the launcher goes, under the prefix")
set(ZARVONI_INSTALL_PROGRAM_DIR ${CMAKE_INSTALL_LIBEXECDIR}/zarvoni)
set(ZARVONI_INSTALL_DATA_DIR ${CMAKE_INSTALL_DATADIR}/zarvoni)

install(TARGETS zarvoni RUNTIME DESTINATION ${ZARVONI_INSTALL_PROGRAM_DIR})
# Installing strips the program (no debugging sections for players); its self-check sum is
# then stored again, since the sum covers the whole file.
install(CODE "
  set(program \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_PROGRAM_DIR}/zarvoni\")
  execute_process(COMMAND ${CMAKE_STRIP} --strip-unneeded \"\${program}\" RESULT_VARIABLE failed)
  if(NOT failed)
    execute_process(COMMAND $<TARGET_FILE:zarvoni-stamp> \"\${program}\" RESULT_VARIABLE failed)
  endif()
  if(failed)
    message(FATAL_ERROR \"cannot strip and stamp \${program}\")
  endif()")
install(FILES ${ZARVONI_DATA_FILES} DESTINATION ${ZARVONI_INSTALL_DATA_DIR})
install(FILES ${CMAKE_SOURCE_DIR}/assets/icon/zarvoni.png DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/128x128/apps)

install(FILES ${CMAKE_SOURCE_DIR}/dist/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})

set(ZARVONI_MODE_data OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(ZARVONI_MODE_exec ${ZARVONI_MODE_data} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
# name in dist/, where it goes under the prefix, data, exec or gzip (data, compressed)
set(ZARVONI_INSTALLED_TEXTS
  "zarvoni.sh.in|${ZARVONI_INSTALL_GAMES_DIR}/zarvoni|exec"
  "zarvoni.desktop.in|${CMAKE_INSTALL_DATADIR}/applications/zarvoni.desktop|data"
  "zarvoni.metainfo.xml.in|${CMAKE_INSTALL_DATADIR}/metainfo/org.zarvoni.zarvoni.metainfo.xml|data"
  "zarvoni.6.in|${CMAKE_INSTALL_MANDIR}/man6/zarvoni.6.gz|gzip"
  "changelog|${CMAKE_INSTALL_DOCDIR}/changelog.gz|gzip")
# A Debian changelog names the version it describes: it must be this one.
file(STRINGS ${CMAKE_SOURCE_DIR}/dist/changelog ZARVONI_CHANGELOG_TOP LIMIT_COUNT 1)
if(NOT ZARVONI_CHANGELOG_TOP MATCHES "^zarvoni \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "dist/changelog begins with \"${ZARVONI_CHANGELOG_TOP}\", not version ${PROJECT_VERSION}")
endif()
foreach(entry IN LISTS ZARVONI_INSTALLED_TEXTS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 target)
  list(GET entry 2 mode)
  # A text to compress is written beside its place first.
  set(written "\${target}")
  if(mode STREQUAL gzip)
    set(written "\${target}.plain")
    set(mode data)
  endif()
  install(CODE "
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(ZARVONI_INSTALLED_PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_PROGRAM_DIR}\")
    set(ZARVONI_INSTALLED_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_DATA_DIR}\")
    set(ZARVONI_LAUNCHER_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_GAMES_DIR}/zarvoni\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${target}\")
    message(STATUS \"Installing: \${target}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/dist/${source}\" \"${written}\" @ONLY FILE_PERMISSIONS ${ZARVONI_MODE_${mode}})
    if(NOT \"${written}\" STREQUAL \"\${target}\")
      execute_process(COMMAND gzip -9n -c INPUT_FILE \"${written}\" OUTPUT_FILE \"\${target}\" RESULT_VARIABLE failed)
      file(REMOVE \"${written}\")
      if(failed)
        message(FATAL_ERROR \"cannot compress \${target}\")
      endif()
      file(CHMOD \"\${target}\" FILE_PERMISSIONS ${ZARVONI_MODE_data})
    endif()
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")")
endforeach()

# ---- the .deb ---------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvoni)
set(CPACK_PACKAGE_VENDOR "Zarvoni")
set(CPACK_PACKAGE_CONTACT "Zarvoni maintainers <zarvoni@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fruit machine with Greek texts, brought from DOS")
# Lines of the package's description end by 80 columns.
set(CPACK_PACKAGE_DESCRIPTION "Zarvoni is a fruit machine first written for DOS on a VGA PC, played in\n\
a window on a small emulated PC of its own. Every user of the computer plays a\n\
copy of their own, with their own settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The launcher's tools (cksum, mktemp, cat and mv -T) are coreutils', an essential package,
# which a package does not name among its dependencies.
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
