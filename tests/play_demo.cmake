# Plays the demo scenario and checks the timeline and the snapshots it promises.
file(REMOVE_RECURSE ${OUT})
execute_process(COMMAND ${SIM} ${SCN} --out ${OUT} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vantorex-sim failed (${rc}):\n${out}\n${err}")
endif()
foreach(want "POWER ON" "POWER OFF" "wrote VantorexRDR_diag.txt (game folder)" "shows power message: \"VANTOREX: ACTIVE\""
             "take-off, 0.0 m above the ground" "mode HOVER" "mode FLIGHT" "mode BOOST" "sound takeoff"
             "game sound LeavingColter6_Gust" "camera shake MEDIUM_EXPLOSION_SHAKE" "dropped, " "landed, "
             "target lock on entity" "mode CHARGING" "sound heat_charge" "mode HEAT VISION" "sound heat_vision"
             "game sound watchtower_shot/gng3_CME_SoundSet" "2 damage calls" "-- dies" "summary: "
             "recording hash: ")
  string(FIND "${out}" "${want}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "timeline lacks '${want}':\n${out}")
  endif()
endforeach()
file(GLOB svgs ${OUT}/*.svg)
list(LENGTH svgs n)
if(n LESS 12)
  message(FATAL_ERROR "expected the demo's snapshots in ${OUT}, found ${n}")
endif()
file(READ ${OUT}/01-banner.svg svg)
string(FIND "${svg}" "VANTOREX RDR by OSKELD  //  F5 = POWER UP" at)
if(at EQUAL -1)
  message(FATAL_ERROR "01-banner.svg does not show the banner")
endif()

file(WRITE ${OUT}/bad.scn "ini HudScale=0.3\n2.0 press F5\n2.5 camera up 10\n")
execute_process(COMMAND ${SIM} ${OUT}/bad.scn --out ${OUT} RESULT_VARIABLE rc ERROR_VARIABLE err OUTPUT_QUIET)
if(rc EQUAL 0 OR NOT err MATCHES "bad.scn:3: expected a camera pitch in degrees, got 'up'")
  message(FATAL_ERROR "malformed scenario not reported as expected (${rc}): ${err}")
endif()
