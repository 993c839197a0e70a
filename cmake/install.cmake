# Installed like a desktop game: `cmake --install` (make install PREFIX=...)
# puts the program in bin/, its fonts in share/ludo/assets/, its menu entry,
# icons and AppStream metainfo where a desktop looks for them; `make package`
# makes a .deb of it with CPack. The installed program finds its fonts from
# where it is (bin/../share/ludo/assets) and keeps the player's data in the
# per-user folder, as when it runs from the build.
include(GNUInstallDirs)
set(LUDO_APP_ID com.ludogames.Ludo)

file(RELATIVE_PATH installed_assets /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_DATADIR}/ludo/assets)
target_compile_definitions(ludo PRIVATE LUDO_INSTALLED_ASSET_DIR="${installed_assets}")

# The icon in the sizes of the hicolor theme, drawn by the game's own art.
set(icon_dir ${CMAKE_BINARY_DIR}/icons)
set(icon_sizes 16 24 32 48 64 128 256 512)
set(icon_files "")
foreach(size ${icon_sizes})
  list(APPEND icon_files ${icon_dir}/${size}x${size}/apps/${LUDO_APP_ID}.png)
endforeach()
add_custom_command(OUTPUT ${icon_files}
  COMMAND desktop_icons ${icon_dir} ${LUDO_APP_ID}
  DEPENDS desktop_icons
  COMMENT "Drawing the desktop icons")
add_custom_target(ludo_desktop_icons ALL DEPENDS ${icon_files})

# The release date: SOURCE_DATE_EPOCH's when it is set, so a package can be made again byte for byte.
string(TIMESTAMP LUDO_RELEASE_DATE "%Y-%m-%d" UTC)
configure_file(${CMAKE_SOURCE_DIR}/dist/${LUDO_APP_ID}.metainfo.xml.in ${CMAKE_BINARY_DIR}/${LUDO_APP_ID}.metainfo.xml @ONLY)

install(TARGETS ludo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${LUDO_ASSET_DIR}/ DESTINATION ${CMAKE_INSTALL_DATADIR}/ludo/assets)
install(FILES ${CMAKE_SOURCE_DIR}/dist/${LUDO_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_BINARY_DIR}/${LUDO_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size ${icon_sizes})
  install(FILES ${icon_dir}/${size}x${size}/apps/${LUDO_APP_ID}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()
# The fonts' licences travel with the copies of the fonts.
foreach(fonts fonts-dejavu-core fonts-noto-core)
  if(EXISTS /usr/share/doc/${fonts}/copyright)
    install(FILES /usr/share/doc/${fonts}/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR} RENAME ${fonts}.copyright)
  endif()
endforeach()

# The .deb. dpkg-shlibdeps finds the libraries the program is linked with;
# those it opens when it first uses them (engine/shared_library.h) are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ludo)
set(CPACK_PACKAGE_VENDOR LudoGames)
set(CPACK_PACKAGE_CONTACT "LudoGames <support@example.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "the board game Ludo, against the computer or among friends")
set(CPACK_PACKAGE_DESCRIPTION "Ludo as it is played at home: against one to three computer opponents at three
levels, or passing one device between two to four people. A virtual balance
to bet on matches, the history of the matches with statistics, in English,
Bengali and Hindi. Everything on screen and every sound is made by the game.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-mixer-2.0-0, libsdl2-image-2.0-0, libcurl4, libsqlite3-0")
include(CPack)
