# Runs level_editor (-DEDITOR=path) with arguments it must refuse. Each case:
# exit status 2, exactly one line on stderr naming the option, nothing built.
set(cases
  "city|--width|0|--height|0=--width"
  "city|--height|9000=--height"
  "city|--width|12abc=--width"
  "city|--seed|-1=--seed"
  "city|--view|1,2,3=--view"
  "city|--view|5,5,5,5,5,5=--view"
  "city|--view|1,2,3,4,5,nan=--view"
  "road|--segs|99999999=--segs"
  "road|--segs|0=--segs"
  "road|--segs=--segs"
  "house|--floors|0=--floors"
  "house|--floors|100000=--floors")
foreach(c IN LISTS cases)
  string(REPLACE "=" ";" parts "${c}")
  list(GET parts 0 argtext)
  list(GET parts 1 option)
  string(REPLACE "|" ";" args "${argtext}")
  execute_process(COMMAND ${EDITOR} ${args} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 20)
  string(STRIP "${err}" line)
  string(FIND "${line}" "\n" newline)
  if(NOT rc EQUAL 2)
    message(SEND_ERROR "level_editor ${args}: exit ${rc}, wanted 2 (stderr: ${err})")
  elseif(NOT newline EQUAL -1 OR NOT line MATCHES "^level_editor: ${option} ")
    message(SEND_ERROR "level_editor ${args}: wanted one line about ${option}, got: ${err}")
  elseif(NOT out STREQUAL "")
    message(SEND_ERROR "level_editor ${args}: worked before refusing: ${out}")
  endif()
endforeach()
