# The window backend: its plain pieces join the console's unit tests, and the real-window tests
# run the built program under a virtual X server, each a script named after its test.
if(TARGET zavo_console_sdl)
  if(TARGET test_console)
    target_link_libraries(test_console PRIVATE zavo_console_sdl)
    target_compile_definitions(test_console PRIVATE ZAVO_SDL_BACKEND_TESTS=1)
  endif()
  function(zavo_window_test name timeout)
    add_test(NAME e2e.${name}
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/${name}_test.sh $<TARGET_FILE:zavo>
                     ${CMAKE_SOURCE_DIR}/samples)
    # Alone: the X server's own races (a key's symbol mapped only for the moment it is typed)
    # are lost by a program that a loaded machine keeps from reading its events in time.
    set_tests_properties(e2e.${name} PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT ${timeout}
                                                RUN_SERIAL TRUE)
  endfunction()
  zavo_window_test(window 120)
  zavo_window_test(terminal_window 120)
  zavo_window_test(record_window 120)
  zavo_window_test(signals_window 120)
  zavo_window_test(front_window 240)
  zavo_window_test(clipboard_window 120)
  # Selections in pieces: the owner's side through a small window of its own.
  add_executable(selection_peer ${CMAKE_CURRENT_LIST_DIR}/selection_peer.cpp)
  target_link_libraries(selection_peer PRIVATE zavo_console_sdl)
  add_test(NAME e2e.large_selection_window
           COMMAND ${CMAKE_CURRENT_LIST_DIR}/large_selection_window_test.sh $<TARGET_FILE:zavo>
                   $<TARGET_FILE:selection_peer> ${CMAKE_SOURCE_DIR}/samples)
  set_tests_properties(e2e.large_selection_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240
                                                             RUN_SERIAL TRUE)
  zavo_window_test(fullscreen_window 300)
  # Real X input and its answer timed on the screen: only where the timing tool is built.
  if(TARGET zavo-xlatency)
    add_test(NAME e2e.live_window
             COMMAND ${CMAKE_CURRENT_LIST_DIR}/live_window_test.sh $<TARGET_FILE:zavo>
                     $<TARGET_FILE:zavo-xlatency> ${CMAKE_SOURCE_DIR}/samples)
    set_tests_properties(e2e.live_window PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 240
                                                    RUN_SERIAL TRUE)
  endif()
endif()
