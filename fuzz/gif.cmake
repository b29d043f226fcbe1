# libFuzzer over showGif, the picture display, on bytes in memory, with AddressSanitizer and
# UndefinedBehaviorSanitizer, and the program that writes its seed corpus (fuzz/run_gif_fuzz.sh
# runs both).
set(zavo_gif_fuzz_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined
    -fno-omit-frame-pointer)
# The decoder and the console it reads through carry coverage and the sanitizers too, so the
# fuzzer is steered into the decoder and every buffer it touches is checked.
target_compile_options(zavo_gif PRIVATE ${zavo_gif_fuzz_flags} -fsanitize=fuzzer-no-link)
foreach(group IN LISTS ZAVO_CONSOLE_LIBRARIES)
  target_compile_options(${group} PRIVATE ${zavo_gif_fuzz_flags} -fsanitize=fuzzer-no-link)
  target_link_options(${group} INTERFACE -fsanitize=address,undefined)
endforeach()

add_executable(gif_fuzz ${CMAKE_CURRENT_LIST_DIR}/gif_fuzz.cpp)
target_compile_options(gif_fuzz PRIVATE ${zavo_gif_fuzz_flags} -fsanitize=fuzzer)
target_link_options(gif_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(gif_fuzz PRIVATE zavo_gif)

add_executable(gif_fuzz_seeds ${CMAKE_CURRENT_LIST_DIR}/gif_seeds.cpp)
target_link_libraries(gif_fuzz_seeds PRIVATE zavo_gifwriter)
