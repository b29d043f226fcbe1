# The colour file survives the program being killed at any moment of its saves and redraws, a
# full file system and a read-only file, and nothing of the user's beside it is touched.
add_test(NAME shell.crash_kills
         COMMAND ${CMAKE_CURRENT_LIST_DIR}/crash_test.sh $<TARGET_FILE:zavo>
                 ${CMAKE_SOURCE_DIR}/samples 200)
set_tests_properties(shell.crash_kills PROPERTIES TIMEOUT 180)
