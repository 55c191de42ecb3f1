# cmake -DFOAMRUN=... -DOUT_DIR=... -P HudShots.cmake
# Pictures of the start screen at the sizes the HUD is laid out for (landscape, portrait, a wide phone,
# a small window), written to OUT_DIR/hud_WxH.png to be looked at; each run must succeed.
file(MAKE_DIRECTORY ${OUT_DIR})
foreach(size 1280x720 720x1280 2400x1080 640x360)
  string(REPLACE "x" ";" wh ${size})
  list(GET wh 0 w)
  list(GET wh 1 h)
  file(REMOVE_RECURSE ${OUT_DIR}/save-${size})
  execute_process(COMMAND ${FOAMRUN} --headless --scene Game --frames 60 --width ${w} --height ${h}
                          --save-dir ${OUT_DIR}/save-${size} --screenshot ${OUT_DIR}/hud_${size}.png
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0 OR NOT EXISTS ${OUT_DIR}/hud_${size}.png)
    message(FATAL_ERROR "the ${size} picture failed with status ${status}")
  endif()
endforeach()
