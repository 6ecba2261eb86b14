# Stores the self-check sum in each program right after it is linked, so a fresh build
# passes its own check. The stamping tool runs on the build machine.
add_executable(zarvoni-stamp ${CMAKE_SOURCE_DIR}/integrity/tools/stamp.cpp ${CMAKE_SOURCE_DIR}/formats/crc32.cpp
  ${CMAKE_SOURCE_DIR}/platform/whole_file.cpp)
target_include_directories(zarvoni-stamp PRIVATE ${CMAKE_SOURCE_DIR})
set_target_properties(zarvoni-stamp PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tools)

foreach(program zarvoni zarvoni-headless)
  if(TARGET ${program})
    add_dependencies(${program} zarvoni-stamp)
    add_custom_command(TARGET ${program} POST_BUILD
      COMMAND $<TARGET_FILE:zarvoni-stamp> $<TARGET_FILE:${program}>
      COMMENT "Self-check sum of ${program}"
      VERBATIM)
  endif()
endforeach()
