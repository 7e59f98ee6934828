@@ 3 Echo -
function fuzzTick(frame, other) {
  if (frame == 0) {
    local nan = 0.0 / 0.0;
    registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), nan);
  }
}
function heard(a, b) {
  local nan = 0.0 / 0.0;
  registerCallbackEvent(getGameObject("Trigger"), "onInside", "heard", getGameObject("CameraZone"), nan);
}
