# `make install` and the .deb (CPack): the launcher in games/, the program in libexec/zarvoni/,
# its 18 data files in share/zarvoni/, the desktop entry, the icon, the AppStream metainfo and
# the manual page. The launcher, the desktop entry, the metainfo and the manual name the
# installed paths, so they are written when installing, under the prefix of that install
# (cpack installs under its own prefix, /usr).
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

set(ZARVONI_MODE_data OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
set(ZARVONI_MODE_exec ${ZARVONI_MODE_data} OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
# name in dist/, where it goes under the prefix, data or exec
set(ZARVONI_INSTALLED_TEXTS
  "zarvoni.sh.in|${ZARVONI_INSTALL_GAMES_DIR}/zarvoni|exec"
  "zarvoni.desktop.in|${CMAKE_INSTALL_DATADIR}/applications/zarvoni.desktop|data"
  "zarvoni.metainfo.xml.in|${CMAKE_INSTALL_DATADIR}/metainfo/org.zarvoni.zarvoni.metainfo.xml|data"
  "zarvoni.6.in|${CMAKE_INSTALL_MANDIR}/man6/zarvoni.6|data")
foreach(entry IN LISTS ZARVONI_INSTALLED_TEXTS)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 source)
  list(GET entry 1 target)
  list(GET entry 2 mode)
  install(CODE "
    set(PROJECT_VERSION \"${PROJECT_VERSION}\")
    set(ZARVONI_INSTALLED_PROGRAM_DIR \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_PROGRAM_DIR}\")
    set(ZARVONI_INSTALLED_DATA_DIR \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_DATA_DIR}\")
    set(ZARVONI_LAUNCHER_PATH \"\${CMAKE_INSTALL_PREFIX}/${ZARVONI_INSTALL_GAMES_DIR}/zarvoni\")
    set(target \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${target}\")
    message(STATUS \"Installing: \${target}\")
    configure_file(\"${CMAKE_SOURCE_DIR}/dist/${source}\" \"\${target}\" @ONLY FILE_PERMISSIONS ${ZARVONI_MODE_${mode}})
    list(APPEND CMAKE_INSTALL_MANIFEST_FILES \"\${target}\")")
endforeach()

# ---- the .deb ---------------------------------------------------------------------------------
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME zarvoni)
set(CPACK_PACKAGE_VENDOR "Zarvoni")
set(CPACK_PACKAGE_CONTACT "Zarvoni maintainers <zarvoni@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "fruit machine with Greek texts, brought from DOS")
set(CPACK_PACKAGE_DESCRIPTION "Zarvoni is a fruit machine first written for DOS on a VGA PC, \
played in a window on a small emulated PC of its own. Every user of the computer plays a copy \
of their own, with their own settings.")
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The launcher's tools: cksum, mktemp, cat and mv -T.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "coreutils")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
include(CPack)
