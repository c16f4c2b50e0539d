# Writes the site's index.html with page.js inside it: the page's script then needs no request
# of its own, and runs as the page is read.
# BOARD_SERVER, when set, is the board of the day's server (else the site's own origin).
#   cmake -DPAGE=index.html -DSCRIPT=page.js -DOUTPUT=site/index.html [-DBOARD_SERVER=URL]
#         -P inline_page.cmake
file(READ "${PAGE}" page)
file(READ "${SCRIPT}" script)
set(tag "<script src=\"page.js\"></script>")
string(FIND "${page}" "${tag}" first)
string(FIND "${page}" "${tag}" last REVERSE)
if(first EQUAL -1 OR NOT first EQUAL last)
  message(FATAL_ERROR "${PAGE}: not one ${tag}")
endif()
# Either would end the script early, or hide the rest of the page, inside the element.
string(TOLOWER "${script}" lower)
foreach(breaking "</script" "<!--")
  string(FIND "${lower}" "${breaking}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${SCRIPT}: \"${breaking}\" cannot stand inside a page's script")
  endif()
endforeach()
string(REPLACE "${tag}" "<script>\n${script}</script>" page "${page}")
if(BOARD_SERVER)
  set(board_meta "<meta name=\"skrandel-board-server\" content=\"\">")
  string(FIND "${page}" "${board_meta}" board_at)
  if(board_at EQUAL -1)
    message(FATAL_ERROR "${PAGE}: no ${board_meta} for the board's address")
  endif()
  # Checked here too: the address stands inside an attribute of the page.
  if(NOT BOARD_SERVER MATCHES "^https?://[A-Za-z0-9.:_~/%-]+$")
    message(FATAL_ERROR "not a plain http:// or https:// address: ${BOARD_SERVER}")
  endif()
  string(REPLACE "${board_meta}" "<meta name=\"skrandel-board-server\" content=\"${BOARD_SERVER}\">"
         page "${page}")
endif()
file(WRITE "${OUTPUT}.new" "${page}")
file(COPY_FILE "${OUTPUT}.new" "${OUTPUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUTPUT}.new")
