@@ 1 Echo1 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
