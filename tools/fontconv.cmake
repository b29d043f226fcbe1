# Regenerates console/display/font_data.cpp from the console-setup fonts. Not part of the normal build:
# the generated table is committed. Run with `cmake --build <dir> --target fonts`.
find_package(Python3 COMPONENTS Interpreter)
if(Python3_FOUND)
  add_custom_target(fonts
    COMMAND Python3::Interpreter ${CMAKE_CURRENT_SOURCE_DIR}/fontconv.py
            --output ${CMAKE_SOURCE_DIR}/console/display/font_data.cpp
    COMMENT "Converting the console fonts into console/display/font_data.cpp"
    VERBATIM)
endif()
