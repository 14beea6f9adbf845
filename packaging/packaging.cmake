# What `cmake --install` puts where, and the Debian package CPack makes of it
# (`cpack -G DEB --config build/CPackConfig.cmake`): the program, the udev rule that grants the
# mouse without root, the desktop entry with its icons, AppStream metainfo, the manual page
# generated from the program's own help, and the copyright and changelog Debian asks for.

set(KT_APP_ID com.administrator.KT508WX)
# The release this version is: the metainfo's release entry, the changelog and the manual page
# carry this date, never the build's, so the same sources give the same package.
set(KT_RELEASE_DATE 2026-12-15)
set(KT_RELEASE_DATE_RFC2822 "Tue, 15 Dec 2026 00:00:00 +0000")
set(KT_PACKAGE_MAINTAINER "KT508WX developers <kt508wx@example.org>" CACHE STRING
    "Maintainer field of the Debian package and its changelog")
set(KT_HOMEPAGE_URL "https://kt508wx.example.org/" CACHE STRING
    "Project home page (ends with /); the metainfo's screenshot is served from screenshots/home.png under it")
set(KT_PROJECT_LICENSE "LicenseRef-proprietary" CACHE STRING "SPDX expression of the program's license")

set(kt_pkg_src ${CMAKE_SOURCE_DIR}/packaging)
set(kt_pkg_out ${CMAKE_BINARY_DIR}/packaging)
file(MAKE_DIRECTORY ${kt_pkg_out})

install(TARGETS kt508wx RUNTIME DESTINATION bin)
# The window's executable, which `kt508wx` without a command becomes (src/shell/CMakeLists.txt).
if(TARGET kt508wx-desktop)
  install(TARGETS kt508wx-desktop RUNTIME DESTINATION ${KT_DESKTOP_DIR})
endif()

# The udev rule is written from the device facts' vendor list: for each vendor id that counts
# as a mouse (the ids the interface filter accepts) it imports the helper, which says whether
# a hidraw node is the configuration interface, and only such a node is granted. The program
# writes the same lines (src/hid/udev_rule.cpp; tests/packaging compares them). The
# metainfo's hardware entries come from the same list, so software centres offer the program
# for exactly the mice it is granted.
add_executable(kt508wx-hidraw-probe ${kt_pkg_src}/hidraw-probe.cpp)
target_link_libraries(kt508wx-hidraw-probe PRIVATE kt_hid)
# udev runs it for every hidraw event of the vendors: it needs none of the HID libraries the
# layer links for the program.
target_link_options(kt508wx-hidraw-probe PRIVATE -Wl,--as-needed)
set_target_properties(kt508wx-hidraw-probe PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${kt_pkg_out})
kt_warnings(kt508wx-hidraw-probe)
install(TARGETS kt508wx-hidraw-probe RUNTIME DESTINATION lib/udev)
include(${CMAKE_SOURCE_DIR}/cmake/device_facts.cmake)
set(kt_device_facts ${CMAKE_SOURCE_DIR}/resources/device_facts.json)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${kt_device_facts})
kt_mouse_vendor_ids(${kt_device_facts} kt_mouse_vendors)
set(KT_UDEV_RULE_LINES "")
set(KT_METAINFO_MODALIASES "")
foreach(vendor IN LISTS kt_mouse_vendors)
  string(APPEND KT_UDEV_RULE_LINES
         "ACTION!=\"remove\", SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"${vendor}\", IMPORT{program}=\"kt508wx-hidraw-probe %S%p\"\n")
  string(TOUPPER "${vendor}" upper)
  string(APPEND KT_METAINFO_MODALIASES "    <modalias>usb:v${upper}p*</modalias>\n")
endforeach()
string(APPEND KT_UDEV_RULE_LINES "SUBSYSTEM==\"hidraw\", ENV{KT508WX_CONFIG_INTERFACE}==\"1\", TAG+=\"uaccess\"")
string(REGEX REPLACE "\n$" "" KT_METAINFO_MODALIASES "${KT_METAINFO_MODALIASES}")
# tests/packaging reads the rule from here.
set(KT_UDEV_RULE ${kt_pkg_out}/70-kt508wx.rules)
configure_file(${kt_pkg_src}/70-kt508wx.rules.in ${KT_UDEV_RULE} @ONLY)
install(FILES ${KT_UDEV_RULE} DESTINATION lib/udev/rules.d)

configure_file(${kt_pkg_src}/${KT_APP_ID}.metainfo.xml.in ${kt_pkg_out}/${KT_APP_ID}.metainfo.xml @ONLY)
install(FILES ${kt_pkg_out}/${KT_APP_ID}.metainfo.xml DESTINATION share/metainfo)
install(FILES ${kt_pkg_src}/${KT_APP_ID}.desktop DESTINATION share/applications)

foreach(size 16 22 24 32 48 64 128 256)
  install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/hicolor/${size}.png
          DESTINATION share/icons/hicolor/${size}x${size}/apps RENAME ${KT_APP_ID}.png)
endforeach()
install(FILES ${CMAKE_SOURCE_DIR}/resources/icons/kt508wx.svg
        DESTINATION share/icons/hicolor/scalable/apps RENAME ${KT_APP_ID}.svg)

# Debian wants manual pages and changelogs compressed with gzip -9n (no name, no time stamp).
find_program(KT_HELP2MAN help2man)
find_program(KT_GZIP gzip REQUIRED)
find_package(Python3 REQUIRED COMPONENTS Interpreter)
if(KT_HELP2MAN)
  add_custom_command(
    OUTPUT ${kt_pkg_out}/kt508wx.1.gz
    COMMAND ${Python3_EXECUTABLE} ${kt_pkg_src}/make-manpage $<TARGET_FILE:kt508wx> ${kt_pkg_out}/kt508wx.1 ${KT_RELEASE_DATE}
    COMMAND ${KT_GZIP} -9nf ${kt_pkg_out}/kt508wx.1
    DEPENDS kt508wx ${kt_pkg_src}/make-manpage
    COMMENT "Writing the manual page from kt508wx --help"
    VERBATIM)
  add_custom_target(kt_manpage ALL DEPENDS ${kt_pkg_out}/kt508wx.1.gz)
  install(FILES ${kt_pkg_out}/kt508wx.1.gz DESTINATION share/man/man1)
else()
  message(WARNING "help2man not found (scripts/bootstrap installs it): the manual page is not built or installed")
endif()

# Bash completion, written by the program from its own command definitions.
add_custom_command(
  OUTPUT ${kt_pkg_out}/kt508wx.bash-completion
  COMMAND $<TARGET_FILE:kt508wx> --bash-completion > ${kt_pkg_out}/kt508wx.bash-completion
  DEPENDS kt508wx
  COMMENT "Writing the bash completion from kt508wx's command definitions"
  VERBATIM)
add_custom_target(kt_bash_completion ALL DEPENDS ${kt_pkg_out}/kt508wx.bash-completion)
install(FILES ${kt_pkg_out}/kt508wx.bash-completion DESTINATION share/bash-completion/completions RENAME kt508wx)

configure_file(${kt_pkg_src}/debian/changelog.in ${kt_pkg_out}/changelog @ONLY)
add_custom_command(
  OUTPUT ${kt_pkg_out}/changelog.gz
  COMMAND ${KT_GZIP} -9nc ${kt_pkg_out}/changelog > ${kt_pkg_out}/changelog.gz
  DEPENDS ${kt_pkg_out}/changelog
  VERBATIM)
# The views bundle their run-time npm packages into the program; their license texts come
# from the packages themselves.
add_custom_command(
  OUTPUT ${kt_pkg_out}/copyright
  COMMAND ${Python3_EXECUTABLE} ${kt_pkg_src}/make-copyright ${CMAKE_SOURCE_DIR}/web/package-lock.json
          ${CMAKE_SOURCE_DIR}/web/node_modules ${kt_pkg_out}/copyright
  DEPENDS ${kt_pkg_src}/make-copyright ${CMAKE_SOURCE_DIR}/web/package-lock.json
  VERBATIM)
add_custom_target(kt_package_docs ALL DEPENDS ${kt_pkg_out}/changelog.gz ${kt_pkg_out}/copyright)
install(FILES ${kt_pkg_out}/changelog.gz ${kt_pkg_out}/copyright DESTINATION share/doc/kt508wx)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kt508wx)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "${KT_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "${KT_HOMEPAGE_URL}")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Needed at run time though no library link shows it: the views' Chinese texts are set in
# Noto Sans CJK.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-noto-cjk")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "configurator of the KT508WX wireless gaming mouse")
# CPack puts the summary above this as the synopsis line.
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Remaps the five buttons of the KT508WX mouse, records macros and uploads\n"
    "them into the mouse, edits its six DPI stages, report rate, sleep time,\n"
    "wheel direction and wake-up, keeps named profiles and shows battery and\n"
    "connection mode, on the cable or through the 2.4 GHz receiver.\n"
    "\n"
    "The package grants the mouse to the user logged in at the seat through a\n"
    "udev rule, so the program needs no root. It also has a command line for\n"
    "scripting and a simulated mouse for trying it without one.")
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${kt_pkg_src}/debian/postinst ${kt_pkg_src}/debian/postrm)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
include(CPack)
