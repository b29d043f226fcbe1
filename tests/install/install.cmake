# The installed program: the layout of cmake --install, its first start and --init, and the
# Debian package installed and removed.
add_test(NAME install.prefix
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/install_test.sh ${CMAKE_BINARY_DIR})
set_tests_properties(install.prefix PROPERTIES TIMEOUT 120 SKIP_RETURN_CODE 77)
add_test(NAME install.deb
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/deb_test.sh ${CMAKE_BINARY_DIR} ${ZAVO_SANITIZE})
# dpkg takes a lock of its own; nothing else of the suite installs packages.
set_tests_properties(install.deb PROPERTIES TIMEOUT 300 SKIP_RETURN_CODE 77 RUN_SERIAL ON)
