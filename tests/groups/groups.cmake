# The console's groups: every include follows their order (tools/check_groups.py), the check
# finds what breaks it (a small console that breaks it twice), and a group's own test program
# links no group above it: the display's needs neither libvterm nor libav nor SDL (its default
# backend's film needs giflib).
add_test(NAME console_group_order COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check_groups.py)
add_test(NAME console_group_order_finds_breaks
         COMMAND python3 ${CMAKE_SOURCE_DIR}/tools/check_groups.py
                 --root ${CMAKE_CURRENT_LIST_DIR}/fixture)
set_tests_properties(console_group_order_finds_breaks PROPERTIES PASS_REGULAR_EXPRESSION
  "display/draw.cpp: display includes console/input/keys.h, of input, which stands after it\nconsole/display/shot.cpp: includes console/display/host/encoder.h, which only display/host/ itself may include\ncheck_groups: 2 include")

add_executable(test_display_group ${CMAKE_CURRENT_LIST_DIR}/display_group_test.cpp)
# With the default backend (headless), which the root's clock calls by name, and what it stands
# on; not the terminal, the interpreter or the machine.
set(display_group_links root sound display dos input capture events backends)
list(TRANSFORM display_group_links PREPEND zavo_console_)
list(JOIN display_group_links "," display_group_links)
target_link_libraries(test_display_group PRIVATE "$<LINK_GROUP:RESCAN,${display_group_links}>"
                      PNG::PNG GTest::gtest_main)
gtest_discover_tests(test_display_group DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 120)
add_test(NAME console_display_group_links_alone
         COMMAND bash ${CMAKE_CURRENT_LIST_DIR}/needed_test.sh $<TARGET_FILE:test_display_group>
                 "vterm|libav|SDL")
