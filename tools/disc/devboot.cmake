# The developer disc's boot file and controller mapping: the demo disc's
# Boot.xml without its "Quorvel Release" sequence, so that the game stops on
# the boot menu and offers every other sequence, with the developer disc's
# own sequences (SEQUENCES, a fragment of BootSequence elements) after the
# others; and the demo disc's INPUTMAP.XML with the hub's "SELECT" (Minus,
# held with A to profile the chosen act) in every controller.
#
#   cmake -DIN=<Boot.xml> -DOUT=<Boot.xml> -DSEQUENCES=<fragment>
#         -DINPUT_IN=<INPUTMAP.XML> -DINPUT_OUT=<INPUTMAP.XML> -P devboot.cmake
file(READ ${IN} boot)
set(release "<BootSequence Name=\"Quorvel Release\">")
string(FIND "${boot}" "${release}" start)
if(start EQUAL -1)
  message(FATAL_ERROR "${IN}: no \"Quorvel Release\" boot sequence to take out")
endif()
string(SUBSTRING "${boot}" ${start} -1 rest)
set(close "</BootSequence>")
string(FIND "${rest}" "${close}" length)
if(length EQUAL -1)
  message(FATAL_ERROR "${IN}: the \"Quorvel Release\" boot sequence is not closed")
endif()
string(LENGTH "${close}" close_length)
math(EXPR end "${start} + ${length} + ${close_length}")
string(SUBSTRING "${boot}" 0 ${start} before)
string(SUBSTRING "${boot}" ${end} -1 after)
set(boot "${before}${after}")

file(READ ${SEQUENCES} more)
set(list_end "</BootSequences>")
string(FIND "${boot}" "${list_end}" at REVERSE)
if(at EQUAL -1)
  message(FATAL_ERROR "${IN}: no \"BootSequences\" element to add the developer sequences to")
endif()
string(SUBSTRING "${boot}" 0 ${at} head)
string(SUBSTRING "${boot}" ${at} -1 tail)
file(WRITE ${OUT} "${head}${more}  ${tail}")

file(READ ${INPUT_IN} map)
set(swap "<Action name=\"SWAP_CHARACTER\" input=\"WiiRemote_Minus\"/>")
string(FIND "${map}" "${swap}" found)
if(found EQUAL -1)
  message(FATAL_ERROR "${INPUT_IN}: no SWAP_CHARACTER on Minus to put SELECT beside")
endif()
string(REPLACE "${swap}" "${swap}\n      <Action name=\"SELECT\" input=\"WiiRemote_Minus\"/>" map "${map}")
file(WRITE ${INPUT_OUT} "${map}")
