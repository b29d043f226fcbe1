# The terminal as a filter of framed bytes, for the conformance run against xterm
# (vttest_conformance.py).
add_executable(vttest_cells ${CMAKE_CURRENT_LIST_DIR}/vttest_cells.cpp)
target_link_libraries(vttest_cells PRIVATE zavo_shell)
