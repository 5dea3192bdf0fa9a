# The fuzz targets, shared by fuzz/CMakeLists.txt (one libFuzzer program a
# target, clang only) and tests/fuzz-regressions (one test program that
# replays the kept crashing inputs through the same functions).
set(TAPWISE_FUZZ_DIR ${CMAKE_CURRENT_LIST_DIR})
set(TAPWISE_FUZZ_TARGETS
  bitmap-resource bitmap-header tga picture wav mp3 clip cvq-file cvq-source credit-reply meter-file)

# The source of target NAME: fuzz/NAME.cpp with '-' as '_'.
function(tapwise_fuzz_source name out)
  string(REPLACE "-" "_" file ${name})
  set(${out} ${TAPWISE_FUZZ_DIR}/${file}.cpp PARENT_SCOPE)
endfunction()

# The code every target links: the working folder and checks (FuzzSupport),
# tapwise-meters' own main renamed TapwiseMetersMain for the meter-file
# target, the game and the headless backend. TAPWISE_FUZZ_REPLAY turns the
# targets into registered functions (see FuzzTarget.h).
function(tapwise_fuzz_support lib replay)
  add_library(${lib} STATIC ${TAPWISE_FUZZ_DIR}/FuzzSupport.cpp ${CMAKE_SOURCE_DIR}/tools/tapwise-meters/main.cpp)
  set_source_files_properties(${CMAKE_SOURCE_DIR}/tools/tapwise-meters/main.cpp
    DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR} PROPERTIES COMPILE_DEFINITIONS main=TapwiseMetersMain)
  target_include_directories(${lib} PUBLIC ${TAPWISE_FUZZ_DIR} ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${lib} PUBLIC tapwise_game tapwise_platform_headless cvq_source)
  if(replay)
    target_compile_definitions(${lib} PUBLIC TAPWISE_FUZZ_REPLAY)
  endif()
endfunction()
