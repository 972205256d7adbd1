# What a desktop needs besides the executable: the menu entry, the software-centre description,
# the icons and the third-party notices, all under the application's identifier.
set(SORVANE_APP_ID jp.sorvane.desktop.meridane-quorvel)
set(icons "${CMAKE_SOURCE_DIR}/icons")

install(FILES "${icons}/sorvane.desktop" DESTINATION share/applications
        RENAME ${SORVANE_APP_ID}.desktop COMPONENT desktop)
install(FILES "${icons}/sorvane.metainfo.xml" DESTINATION share/metainfo
        RENAME ${SORVANE_APP_ID}.metainfo.xml COMPONENT desktop)
foreach(size 32x32 48x48 64x64 128x128)
  install(FILES "${icons}/${size}.png" DESTINATION share/icons/hicolor/${size}/apps
          RENAME ${SORVANE_APP_ID}.png COMPONENT desktop)
endforeach()
install(FILES "${icons}/128x128@2x.png" DESTINATION share/icons/hicolor/256x256/apps
        RENAME ${SORVANE_APP_ID}.png COMPONENT desktop)
install(FILES "${icons}/scalable.svg" DESTINATION share/icons/hicolor/scalable/apps
        RENAME ${SORVANE_APP_ID}.svg COMPONENT desktop)
install(FILES "${CMAKE_SOURCE_DIR}/THIRD-PARTY-NOTICES.md" DESTINATION share/doc/sorvane COMPONENT desktop)

add_test(NAME desktop_files
         COMMAND "${CMAKE_SOURCE_DIR}/scripts/check-desktop-files" "${CMAKE_BINARY_DIR}" ${SORVANE_APP_ID})
