@@ 20 Self Self
function fuzzTick(frame, other) { local t = createTimer(); if (other) destroyGameObject(other); }
@@ 21 Left Right
function fuzzTick(frame, other) { if (frame == 2) destroyGameObject(self); }
@@ 22 Right Left
function onFuzzEvent(frame, other) { local p = self.getPosition(); p.y = p.y + 1; self.setPosition(p); }
@@ 23 Rider Left
function fuzzTick(frame, other) { destroyGameObject(getGameObject("Left")); }
