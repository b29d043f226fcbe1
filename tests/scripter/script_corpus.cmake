# Generated scripts run by the built zavo, headless: each run's exit status, transcript, shots,
# sound and the folder it leaves, against the digests of the same runs recorded before the line
# loop and the text scroll were made faster (tools/script_corpus.py writes them again).
add_test(NAME scripter.generated_scripts
  COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/script_corpus.py check $<TARGET_FILE:zavo>
          ${CMAKE_SOURCE_DIR}/samples ${CMAKE_CURRENT_LIST_DIR}/script_corpus.digests)
set_tests_properties(scripter.generated_scripts PROPERTIES TIMEOUT 300)
