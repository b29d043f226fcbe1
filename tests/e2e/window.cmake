# The window backend: its plain pieces join the console's unit tests, and the real-window test
# runs the built program under a virtual X server.
if(TARGET zavo_console_sdl)
  if(TARGET test_console)
    target_link_libraries(test_console PRIVATE zavo_console_sdl)
    target_compile_definitions(test_console PRIVATE ZAVO_SDL_BACKEND_TESTS=1)
  endif()
  add_test(NAME e2e.window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/window_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
  add_test(NAME e2e.terminal_window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/terminal_window_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.terminal_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
if(TARGET zavo_console_sdl)
  add_test(NAME e2e.record_window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/record_window_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.record_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
if(TARGET zavo_console_sdl)
  add_test(NAME e2e.signals_window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/signals_window_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.signals_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
if(TARGET zavo_console_sdl)
  add_test(NAME e2e.front_window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/front_window_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.front_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240)
endif()
