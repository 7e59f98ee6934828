// Static members, member interception with _newmember, and loops over members.
class Config {
  static defaults = { volume = 5 };
  static count = 0;
  name = "config";
  constructor() { Config.count = Config.count + 1; }
  function volume() { return defaults.volume; }
}
local c1 = Config(), c2 = Config();
print(Config.count + " " + c1.count + " " + c2.volume() + "\n");
// a static member is shared: changing it through the class is seen everywhere
Config.defaults.volume = 9;
print(c1.volume() + "\n");
// static members cannot be set through an instance
try { c1.count = 5; } catch (e) { print("error: " + e + "\n"); }
// _newmember intercepts members declared in derived classes
class Registry {
  function _newmember(key, value, attributes, isstatic) {
    ::print("member " + key + (isstatic ? " (static)" : "") + (attributes ? " tagged " + attributes.tag : "") + "\n");
    ::rawmembers.append(key);
  }
}
rawmembers <- [];
class Plugin extends Registry {
  </ tag = "t" /> speed = 1;
  static kind = "plugin";
  function run() {}
}
print(rawmembers.len() + " " + ("speed" in Plugin) + "\n");
// foreach with break and continue
local seen = [];
foreach (i, v in [10, 20, 30, 40, 50]) {
  if (i == 1) continue;
  if (v == 40) break;
  seen.append(v);
}
foreach (v in seen) print(v + " ");
print("\n");
local tbl = { a = 1, b = 2, c = 3, d = 4 };
local n = 0;
foreach (k, v in tbl) { if (v % 2) continue; n += v; }
print(n + "\n");
// members named like keywords of other languages, and numeric member keys
class Odd { ["key with space"] = 1; [7] = "seven"; }
local o = Odd();
print(o["key with space"] + " " + o[7] + "\n");
