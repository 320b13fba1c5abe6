# What a Windows user downloads, both built in the windows build directory:
#
#   cpack -G ZIP      combinaciones-<version>-win64.zip: combinaciones.exe, LICENSE.txt and
#                     README.txt (Spanish and English), in a folder of that name
#   cpack -G NSIS64   combinaciones-<version>-win64.exe: a 64-bit installer into
#                     Program Files (64-bit), a Start-menu entry with the program's own icon,
#                     and an uninstaller that removes everything it put there
set(windows_packaging ${CMAKE_CURRENT_LIST_DIR})

# The program's icon as a resource of the executable, for Explorer and the shortcut.
target_sources(combinaciones PRIVATE ${windows_packaging}/combinaciones.rc)

install(TARGETS combinaciones RUNTIME DESTINATION .)
install(FILES ${CMAKE_SOURCE_DIR}/LICENSE DESTINATION . RENAME LICENSE.txt)
configure_file(${windows_packaging}/README.txt ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt
               @ONLY NEWLINE_STYLE CRLF)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/packaging/README.txt DESTINATION .)

set(CPACK_GENERATOR "ZIP;NSIS64")
# The values below reach the installer's script as written here (CMake's own escapes only).
set(CPACK_VERBATIM_VARIABLES ON)
set(CPACK_PACKAGE_NAME combinaciones)
set(CPACK_PACKAGE_VENDOR "combinaciones")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "list every combination of six numbers from 1 to n")
set(CPACK_SYSTEM_NAME win64)
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGE_INSTALL_DIRECTORY Combinaciones)
set(CPACK_PACKAGE_INSTALL_REGISTRY_KEY Combinaciones)
# The Start-menu entry: "Combinaciones", whose icon is the executable's own. It points where
# the program is installed, at the top of the installation folder (CPack's default is bin).
set(CPACK_PACKAGE_EXECUTABLES combinaciones Combinaciones)
set(CPACK_NSIS_EXECUTABLES_DIRECTORY .)
# The installer leaves PATH alone (no CPACK_NSIS_MODIFY_PATH): a windowed program is started
# from its Start-menu entry. Should it ever offer to, the folder it adds must be the
# program's: CMake's installer script names $INSTDIR\bin in its PATH sections, so CPack
# takes that script as CMake ships it with the installation folder there instead.
file(READ ${CMAKE_ROOT}/Modules/Internal/CPack/NSIS.template.in nsis_script)
string(REPLACE "Push $INSTDIR\\bin\n" "Push $INSTDIR\n" nsis_script_here "${nsis_script}")
if(nsis_script_here STREQUAL nsis_script)
  message(FATAL_ERROR "CMake's NSIS.template.in names no $INSTDIR\\bin: see ${CMAKE_CURRENT_LIST_FILE}")
endif()
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/packaging/nsis/NSIS.template.in "${nsis_script_here}")
set(CPACK_MODULE_PATH ${CMAKE_CURRENT_BINARY_DIR}/packaging/nsis)
# A 64-bit installer throughout: NSIS's amd64 stub (CMake's script would build it on the
# 32-bit one), installing into the 64-bit Program Files.
set(CPACK_NSIS_DEFINES "Target amd64-unicode")
set(CPACK_NSIS_INSTALL_ROOT "$PROGRAMFILES64")
set(CPACK_NSIS_DISPLAY_NAME Combinaciones)
set(CPACK_NSIS_PACKAGE_NAME Combinaciones)
set(CPACK_NSIS_INSTALLED_ICON_NAME combinaciones.exe)
set(CPACK_NSIS_MUI_ICON ${windows_packaging}/combinaciones.ico)
set(CPACK_NSIS_MUI_UNIICON ${windows_packaging}/combinaciones.ico)
set(CPACK_NSIS_ENABLE_UNINSTALL_BEFORE_INSTALL ON)
# The installer keeps the installation folder under Software\<vendor>\<key>; CMake's
# uninstaller removes the key but leaves the vendor's, empty. Both go, the vendor's only
# when nothing else is in it.
set(CPACK_NSIS_EXTRA_UNINSTALL_COMMANDS
    "DeleteRegKey SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\\${CPACK_PACKAGE_INSTALL_REGISTRY_KEY}\"
  DeleteRegKey /ifempty SHCTX \"Software\\${CPACK_PACKAGE_VENDOR}\"")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_SOURCE_DIR}/LICENSE)
include(CPack)
