@@ 1 Echo1 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 2 Echo2 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 3 Echo3 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 4 Echo4 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 5 Echo5 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 6 Echo6 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 7 Echo7 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
@@ 8 Echo8 -
function fuzzTick(frame, other) {
  if (frame == 0) registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), 0, 1, 2, 3, 4, 5, 6, 7, 0);
}
function heard(a, b) {
  for (local i = 0; i < 65; i++) { ::n <- ("n" in getroottable() ? ::n : 0) + 1; registerCallbackEvent(a, "onInside", "heard", b, 0, 1, 2, 3, 4, 5, 6, 7, ::n); }
}
