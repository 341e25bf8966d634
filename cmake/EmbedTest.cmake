# Installs casework from BUILD into a scratch prefix, builds examples/embed against it and runs both hosts
# (a script of the game's own; the demo game opened, tapped, played and its dialogue line read). In a cross
# build TOOLCHAIN is the build's toolchain file and EMULATOR what runs its programs (both empty otherwise).
separate_arguments(run UNIX_COMMAND "${EMULATOR}")
set(toolchain "")
if(TOOLCHAIN)
  set(toolchain "-DCMAKE_TOOLCHAIN_FILE=${TOOLCHAIN}")
endif()
set(prefix ${BUILD}/embed-test/prefix)
file(REMOVE_RECURSE ${BUILD}/embed-test)
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${prefix} RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "install failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE}/examples/embed -B ${BUILD}/embed-test/build -G Ninja
                        -DCMAKE_PREFIX_PATH=${prefix} -DCMAKE_CXX_COMPILER=${CXX} "-DCMAKE_CXX_FLAGS=${CXX_FLAGS}"
                        ${toolchain}
                        RESULT_VARIABLE rc OUTPUT_QUIET)
if(rc)
  message(FATAL_ERROR "configuring the embedding example failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD}/embed-test/build RESULT_VARIABLE rc)
if(rc)
  message(FATAL_ERROR "building the embedding example failed")
endif()
execute_process(COMMAND ${run} ${BUILD}/embed-test/build/embed OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc OR NOT out MATCHES "blink 4")
  message(FATAL_ERROR "the embedding example did not run as expected: ${out}")
endif()
execute_process(COMMAND ${run} ${BUILD}/embed-test/build/embed-game ${SOURCE}/examples/demo/game.json
                OUTPUT_VARIABLE out RESULT_VARIABLE rc)
set(expected "scene: Level1\nCanvas/Hint: Listen to the witness.\n"
             "frame 468, DialogCanvas/WitnessBox/Text: I heard a scream at midnight.\n")
string(JOIN "" expected ${expected})
if(rc OR NOT out STREQUAL expected)
  message(FATAL_ERROR "the game-playing example did not run as expected (${rc}): ${out}")
endif()
# The player, given the same tap, types the same line out in the same frame: the embedding host plays the
# game as the tool does.
file(WRITE ${BUILD}/embed-test/tap.timeline "@f101 touch down 1 540 960\n@f102 touch up 1\n@f470 quit\n")
execute_process(COMMAND ${run} ${BUILD}/casework play ${SOURCE}/examples/demo/game.json --input ${BUILD}/embed-test/tap.timeline
                        --fresh --trace OUTPUT_VARIABLE out RESULT_VARIABLE rc)
if(rc OR NOT out MATCHES "\n\\[f468 [^]]*\\] text: DialogCanvas/WitnessBox/Text = \"I heard a scream at midnight.\"\n")
  message(FATAL_ERROR "the player did not type the witness's line in frame 468 (${rc})")
endif()
