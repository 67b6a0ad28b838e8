# Builds the replay page from page.html, page.css and page.js and writes it as a C++ header:
#   cmake -DDIR=sim/replay -DOUT=.../sim/replay_page.h -P embed.cmake
# page.html names its style sheet and its script as files of its own folder, once each
# (<link rel="stylesheet" href="page.css"> and <script src="page.js"></script>), so that it
# opens as it is from the source tree; here those two lines take the files' text in <style>
# and <script> elements, and the page written by vantorex-sim holds everything itself.
#
# The header holds the page as raw string literals of at most 8000 bytes, each cut after a
# line end (a compiler may limit the length of one literal, adjacent literals included); in
# order they make the page.

set(piece_max 8000)
set(delim VXPAGE)

foreach(var DIR OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "embed.cmake: -D${var}=... is missing")
  endif()
endforeach()

file(READ ${DIR}/page.html page)
file(READ ${DIR}/page.css css)
file(READ ${DIR}/page.js js)

# inline(TAG TEXT FILE MARKER): MARKER in the page, which must be there once, replaced by TEXT
# in a TAG element. TEXT must not close that element early.
function(inline tag text file marker)
  string(FIND "${page}" "${marker}" first)
  string(FIND "${page}" "${marker}" last REVERSE)
  if(first EQUAL -1 OR NOT first EQUAL last)
    message(FATAL_ERROR "${DIR}/page.html: expected the line ${marker} once")
  endif()
  string(TOLOWER "${text}" lower)
  string(FIND "${lower}" "</${tag}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${DIR}/${file} holds </${tag}, which would end the page's <${tag}> element there")
  endif()
  string(REPLACE "${marker}" "<${tag}>\n${text}</${tag}>" page "${page}")
  set(page "${page}" PARENT_SCOPE)
endfunction()

inline(style "${css}" page.css "<link rel=\"stylesheet\" href=\"page.css\">")
inline(script "${js}" page.js "<script src=\"page.js\"></script>")

string(FIND "${page}" ")${delim}\"" at)
if(NOT at EQUAL -1)
  message(FATAL_ERROR "${DIR}: the page holds )${delim}\", which would end a raw string literal")
endif()

set(header "// Generated from sim/replay/page.html, page.css and page.js by sim/replay/embed.cmake.\n")
string(APPEND header "// The replay page in pieces; in order they make the page.\n")
string(APPEND header "#pragma once\n\nnamespace sim {\n\nconstexpr const char* kReplayPage[] = {\n")
string(LENGTH "${page}" left)
while(left GREATER 0)
  if(left GREATER piece_max)
    string(SUBSTRING "${page}" 0 ${piece_max} head)
    string(FIND "${head}" "\n" cut REVERSE)
    if(cut EQUAL -1)
      message(FATAL_ERROR "${DIR}: a line of the page is longer than ${piece_max} bytes")
    endif()
    math(EXPR cut "${cut} + 1")
  else()
    set(cut ${left})
  endif()
  string(SUBSTRING "${page}" 0 ${cut} piece)
  string(SUBSTRING "${page}" ${cut} -1 page)
  string(APPEND header "R\"${delim}(${piece})${delim}\",\n")
  math(EXPR left "${left} - ${cut}")
endwhile()
string(APPEND header "};\n\n} // namespace sim\n")

file(WRITE ${OUT} "${header}")
