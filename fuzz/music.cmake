# libFuzzer over the music parser (fuzz/music.dict gives it the language's words).
add_executable(music_fuzz ${CMAKE_CURRENT_LIST_DIR}/music_fuzz.cpp)
target_compile_options(music_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(music_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(music_fuzz PRIVATE zavo_console)
