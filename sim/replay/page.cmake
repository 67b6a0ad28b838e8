# The replay page (page.html, page.css, page.js in this folder) built into the C++ that writes
# it: vx_replay_page(TARGET) generates sim/replay_page.h (embed.cmake) in the calling
# directory's build folder whenever one of the files changes, for TARGET's sim/replay.cpp.
set(VX_REPLAY_PAGE_DIR ${CMAKE_CURRENT_LIST_DIR})

function(vx_replay_page target)
  set(gen ${CMAKE_CURRENT_BINARY_DIR}/gen)
  set(header ${gen}/sim/replay_page.h)
  set(dir ${VX_REPLAY_PAGE_DIR})
  add_custom_command(
    OUTPUT ${header}
    COMMAND ${CMAKE_COMMAND} -DDIR=${dir} -DOUT=${header} -P ${dir}/embed.cmake
    DEPENDS ${dir}/page.html ${dir}/page.css ${dir}/page.js ${dir}/embed.cmake
    COMMENT "Replay page: embedding sim/replay/page.html, page.css and page.js"
    VERBATIM)
  target_sources(${target} PRIVATE ${header})
  target_include_directories(${target} PRIVATE ${gen})
endfunction()
