@@ 32 Early -
function fuzzTick(frame, other) {
  if (frame == 2) { local z = getGameObject("CameraZone"); destroyGameObject(z); destroyGameObject(z); }
  if (frame == 3) { destroyGameObject(getGameObject("Trigger")); }
}
@@ 33 Late -
function fuzzTick(frame, other) { try { getGameObject("CameraZone").getName(); } catch (e) {} }
