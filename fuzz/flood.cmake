# libFuzzer comparing the layout of floods of plain and coloured text with libvterm reading every byte
# (fuzz/run_flood_fuzz.sh builds and runs it). The console carries the sanitizers and
# coverage already (gif.cmake).
add_executable(flood_fuzz ${CMAKE_CURRENT_LIST_DIR}/flood_fuzz.cpp)
target_compile_options(flood_fuzz PRIVATE -fsanitize=fuzzer,address,undefined
                       -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
target_link_options(flood_fuzz PRIVATE -fsanitize=fuzzer,address,undefined)
target_link_libraries(flood_fuzz PRIVATE zavo_console)
