# cmake -DFOAMRUN=... -DSCRIPTS=a.txt,b.txt -DSAVE_DIR=... [-DSCENE=Game] [-DREPEAT_CHECK=ON] [-DKEYS=a,b] -P RunScenario.cmake
file(REMOVE_RECURSE ${SAVE_DIR})
string(REPLACE "," ";" scripts "${SCRIPTS}")
foreach(script ${scripts})
  get_filename_component(stem ${script} NAME_WE)
  execute_process(COMMAND ${FOAMRUN} --headless --scene ${SCENE} --script ${script} --save-dir ${SAVE_DIR}
                          --dump ${SAVE_DIR}/${stem}.dump.json
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${script} failed with status ${status} (dump: ${SAVE_DIR}/${stem}.dump.json)")
  endif()
endforeach()

# The saved keys of the last run, by name: every writer uses the one table of keys, so a misspelt
# name shows here as a key too many and one too few.
if(KEYS)
  list(GET scripts -1 last)
  get_filename_component(stem ${last} NAME_WE)
  file(READ ${SAVE_DIR}/${stem}.dump.json dump)
  string(JSON count LENGTH "${dump}" keys)
  set(found "")
  if(count GREATER 0)
    math(EXPR end "${count} - 1")
    foreach(i RANGE ${end})
      string(JSON key MEMBER "${dump}" keys ${i})
      list(APPEND found ${key})
    endforeach()
  endif()
  string(REPLACE "," ";" expected "${KEYS}")
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "saved keys of ${last}: expected ${expected}, the dump has ${found}")
  endif()
endif()

# Deterministic runs: the same script over a fresh save folder gives the same dump, byte for byte.
if(REPEAT_CHECK)
  list(GET scripts 0 first)
  get_filename_component(stem ${first} NAME_WE)
  file(REMOVE_RECURSE ${SAVE_DIR}-again)
  execute_process(COMMAND ${FOAMRUN} --headless --scene ${SCENE} --script ${first} --save-dir ${SAVE_DIR}-again
                          --dump ${SAVE_DIR}-again.dump.json
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "second run of ${first} failed with status ${status}")
  endif()
  file(READ ${SAVE_DIR}/${stem}.dump.json a)
  file(READ ${SAVE_DIR}-again.dump.json b)
  if(NOT a STREQUAL b)
    message(FATAL_ERROR "two runs of ${first} gave different dumps: ${SAVE_DIR}/${stem}.dump.json and ${SAVE_DIR}-again.dump.json")
  endif()
endif()
