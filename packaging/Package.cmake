# The Debian package (scripts/package): cpack -G DEB in a Release build.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keldrin)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_CONTACT "Keldrin developers <dev@keldrin.app>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "two-factor authenticator for the desktop")
# The summary above is the synopsis; this is the extended description below it.
set(CPACK_PACKAGE_DESCRIPTION "One window shows the current TOTP or HOTP code of every account with a
countdown ring; a click copies a code. Accounts come in from export QR codes,
otpauth links, the webcam, screenshots or a form. All secrets live in one item
of the login keyring (Secret Service), and the window unlocks after the user
authenticates through PAM. The interface is in Simplified Chinese.")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
# What the app loads at run time, which dpkg-shlibdeps cannot see: the QML modules it imports,
# libheif for phone screenshots, libcrypto (libssl3), libargon2 and libsodium for backups, the TIFF reader for screenshots, GStreamer's elements for the camera (v4l2src is in -good), and
# a session bus for the keyring and the single instance.
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "qml6-module-qtquick, qml6-module-qtquick-controls, qml6-module-qtquick-templates, qml6-module-qtquick-layouts, qml6-module-qtquick-dialogs, qml6-module-qt-labs-folderlistmodel, qml6-module-qtquick-window, qml6-module-qtqml-workerscript, qml6-module-qtqml-models, qt6-image-formats-plugins, libheif1, libssl3, libargon2-1, libsodium23, libqt6multimedia6, gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, default-dbus-session-bus | dbus-session-bus")
# One Secret Service provider (README: how each must be set up). KWallet's Secret Service also needs
# the QCA OpenSSL plugins for its sessions; suggested, since only KWallet users need them.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring | keepassxc | libkf5wallet-bin, fonts-noto-cjk | fonts-wqy-microhei, xdg-desktop-portal, qt6-translations-l10n")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "qt6-wayland, libqca-qt5-2-plugins")
# The PAM service file is configuration: an upgrade keeps the administrator's edits.
file(CONFIGURE OUTPUT "${CMAKE_CURRENT_BINARY_DIR}/conffiles" CONTENT "${KELDRIN_PAM_DIR}/keldrin\n")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${CMAKE_CURRENT_BINARY_DIR}/conffiles")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
