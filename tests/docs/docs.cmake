# The README and docs/: every relative link leads somewhere, every page is linked, the README
# stays short.
add_test(NAME docs.links COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/links_test.sh)
set_tests_properties(docs.links PROPERTIES TIMEOUT 60)
# The events files of docs/screens, which make the README's pictures, still run.
add_test(NAME docs.screens COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/screens_test.sh $<TARGET_FILE:zavo>)
set_tests_properties(docs.screens PROPERTIES TIMEOUT 120)
