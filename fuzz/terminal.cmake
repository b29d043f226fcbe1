# libFuzzer over the terminal of host programs: the guard, libvterm and the cell drawing
# (fuzz/run_terminal_fuzz.sh builds and runs it). The console carries the sanitizers and
# coverage already (gif.cmake).
add_executable(terminal_fuzz ${CMAKE_CURRENT_LIST_DIR}/terminal_fuzz.cpp)
target_compile_options(terminal_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(terminal_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(terminal_fuzz PRIVATE zavo_console)
