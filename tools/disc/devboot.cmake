# The developer disc's boot file: the demo disc's Boot.xml without its
# "Quorvel Release" sequence, so that the game stops on the boot menu and
# offers every other sequence.
#
#   cmake -DIN=<Boot.xml> -DOUT=<Boot.xml> -P devboot.cmake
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
file(WRITE ${OUT} "${before}${after}")
