# Run with cmake -P: makes the texture gallery's test disc's campaign from
# the demo disc's. The tier 0 act, the one the main menu's "Play" starts,
# plays the gallery's level (LEVELS/G1TEX.TBW) in place of the demo level;
# nothing else changes.
#
#   cmake -DLEVELS=<LEVELS.XML to rewrite> -P gallerydisc.cmake
if(NOT LEVELS)
  message(FATAL_ERROR "gallerydisc: LEVELS is not set")
endif()
file(READ ${LEVELS} text)
set(before "${text}")
string(REGEX REPLACE "(ref=\"TRAINING\"[^>]*>[ \t\r\n]*<World file=\")LEVELS/DEMO.TBW\"" "\\1LEVELS/G1TEX.TBW\""
       text "${text}")
if(text STREQUAL before)
  message(FATAL_ERROR "gallerydisc: ${LEVELS} has no tier 0 act TRAINING playing LEVELS/DEMO.TBW")
endif()
file(WRITE ${LEVELS} "${text}")
