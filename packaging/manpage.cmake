# Writes the manual page spanwise.6 from what `spanwise --help` prints, so the options have one
# source. Run as: cmake -DPROGRAM=... -DOUT=... -DVERSION=... -P manpage.cmake
# The first line describes the program; an option line is "  --name ARG  text"; a deeper-indented
# line continues the text before it; a line ending with ":" at the left edge starts a section.
execute_process(COMMAND ${CMAKE_COMMAND} -E env SPANWISE_QUIET_LOG=1 ${PROGRAM} --help
                OUTPUT_VARIABLE help RESULT_VARIABLE rc)
if(NOT rc EQUAL 0 OR help STREQUAL "")
  message(FATAL_ERROR "manpage: ${PROGRAM} --help failed (${rc})")
endif()
string(REPLACE "\\" "\\e" help "${help}")
string(REPLACE "-" "\\-" help "${help}")
# A CMake list does not split inside square brackets: keep them out of the way while splitting.
string(REPLACE "[" "<lb>" help "${help}")
string(REPLACE "]" "<rb>" help "${help}")
string(REPLACE ";" "<sc>" help "${help}")
string(REPLACE "\n" ";" lines "${help}")
set(summary "")
set(body "")
foreach(line IN LISTS lines)
  if(line STREQUAL "" OR line MATCHES "^usage: ")
    continue()
  endif()
  if(summary STREQUAL "")
    set(summary "${line}")
  elseif(line MATCHES "^([^ ].*):$")
    string(TOUPPER "${CMAKE_MATCH_1}" title)
    string(APPEND body ".SS \"${title}\"\n")
  elseif(line MATCHES "^  [^ ]")
    # "  --name ARG  text" (two spaces before the text), or "  --name ARG text" when the two
    # fill the column.
    if(line MATCHES "^  ([^ ]+( [^ ]+)?)  +([^ ].*)$")
      set(term "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_3}")
    elseif(line MATCHES "^  ([^ ]+ [^ ]+) ([^ ].*)$")
      set(term "${CMAKE_MATCH_1}")
      set(text "${CMAKE_MATCH_2}")
    else()
      set(term "${line}")
      set(text "")
    endif()
    string(STRIP "${term}" term)
    # The option's name in bold, its argument in italics.
    if(term MATCHES "^([^ ]+), ([^ ]+)$")
      set(styled "\\fB${CMAKE_MATCH_1}\\fR, \\fB${CMAKE_MATCH_2}\\fR")
    elseif(term MATCHES "^([^ ]+) (.+)$")
      set(styled "\\fB${CMAKE_MATCH_1}\\fR \\fI${CMAKE_MATCH_2}\\fR")
    else()
      set(styled "\\fB${term}\\fR")
    endif()
    string(APPEND body ".TP\n${styled}\n${text}\n")
  else()
    string(STRIP "${line}" text)
    string(APPEND body "${text}\n")
  endif()
endforeach()
set(page ".TH SPANWISE 6 \"\" \"spanwise ${VERSION}\" \"Games\"
.SH NAME
spanwise \\- the bridges logic\\-puzzle game
.SH SYNOPSIS
.B spanwise
.RI [ options ]
.SH DESCRIPTION
${summary}
Join the islands with straight bridges, one or two (in some packs three) between a pair, never
crossing another bridge, until every island carries exactly its number and all islands form one
group. Drag from an island towards another to lay a bridge; drag again to double it or take it away.
.SH OPTIONS
${body}.SH FILES
.TP
.I $XDG_DATA_HOME/spanwise/save
The progress (by default under
.IR ~/.local/share/spanwise ).
Removing the package leaves it in place.
")
string(REPLACE "<lb>" "[" page "${page}")
string(REPLACE "<rb>" "]" page "${page}")
string(REPLACE "<sc>" ";" page "${page}")
file(WRITE ${OUT} "${page}")
