# Every fuzz target replays its checked-in corpus as an ordinary test, built with the normal
# compiler and no sanitizer; a crash or an abort of the target fails the test.
function(kvc_corpus_replay name library corpus)
  set(source ${name}.cpp)
  if(ARGN)
    set(source ${ARGN})
  endif()
  add_executable(replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/${source}
                 ${PROJECT_SOURCE_DIR}/fuzz/replay_main.cpp)
  target_link_libraries(replay_${name} PRIVATE ${library})
  add_test(NAME FuzzCorpus.${name}
           COMMAND replay_${name} ${PROJECT_SOURCE_DIR}/fuzz/${corpus})
  set_tests_properties(FuzzCorpus.${name} PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)
endfunction()

find_package(ZLIB REQUIRED)

kvc_corpus_replay(fuzz_component_stream kvc_base corpus)
kvc_corpus_replay(fuzz_pcx kvc_imaging corpus-pcx fuzz_image_reader.cpp)
target_compile_definitions(replay_fuzz_pcx PRIVATE KVC_FUZZ_EXTENSION=".pcx")
kvc_corpus_replay(fuzz_tga kvc_imaging corpus-tga fuzz_image_reader.cpp)
target_compile_definitions(replay_fuzz_tga PRIVATE KVC_FUZZ_EXTENSION=".tga")
kvc_corpus_replay(fuzz_jpeg2000 kvc_imaging corpus-jp2)
kvc_corpus_replay(fuzz_reduced_jpeg kvc_imaging corpus-jpeg)
kvc_corpus_replay(fuzz_split_jpeg kvc_imaging corpus-split)
kvc_corpus_replay(fuzz_screen_deflate kvc_imaging corpus-deflate)
target_link_libraries(replay_fuzz_screen_deflate PRIVATE ZLIB::ZLIB)
kvc_corpus_replay(fuzz_png_writer kvc_imaging corpus-png)
