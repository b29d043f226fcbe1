# The window's answer to real X input, timed from outside (bench/live_window.sh and the live
# window test). Built only where the X client and XTEST libraries are.
find_package(X11 QUIET)
if(X11_FOUND AND X11_XTest_FOUND)
  add_executable(zavo-xlatency ${CMAKE_CURRENT_LIST_DIR}/xlatency.cpp)
  target_link_libraries(zavo-xlatency PRIVATE X11::X11 X11::Xtst)
endif()
