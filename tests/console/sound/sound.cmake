# The --wav recording of the zavo command, measured by sox.
add_test(NAME console_wav_measured_by_sox
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/wav_sox_test.sh $<TARGET_FILE:zavo> ${CMAKE_SOURCE_DIR})
set_tests_properties(console_wav_measured_by_sox PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
# The same tones through the window backend's audio device (SDL's disk driver), measured by sox.
if(TARGET zavo_console_sdl)
  add_test(NAME console_disk_audio_measured_by_sox
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/disk_audio_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(console_disk_audio_measured_by_sox PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 120)
endif()
# The window's volume and mute, through the same device.
if(TARGET zavo_console_sdl)
  add_test(NAME console_volume_measured_by_sox
           COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/volume_disk_audio_test.sh $<TARGET_FILE:zavo>
                   ${CMAKE_SOURCE_DIR})
  set_tests_properties(console_volume_measured_by_sox PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 180)
endif()
