# Every C++ source as clang-format writes it (tools/check_format.sh names the ones that are not).
add_test(NAME format COMMAND bash ${CMAKE_SOURCE_DIR}/tools/check_format.sh)
set_tests_properties(format PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
