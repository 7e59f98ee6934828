@@ 10 Base -
function fuzzTick(frame, other) { local p = self.getPosition(); p.x = p.x + 1; self.setPosition(p); if (frame == 4) destroyGameObject(self); }
@@ 11 Rider Base
function fuzzTick(frame, other) { local t = createTimer(); if (frame == 6) destroyGameObject(getGameObject("Base")); }
@@ 12 Loop Loop
@@ 13 A B
@@ 14 B A
