# cmake -DFOAMRUN=... -DSCRIPTS=a.txt,b.txt -DSAVE_DIR=... [-DSCENE=Game] [-DREPEAT_CHECK=ON] -P RunScenario.cmake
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
