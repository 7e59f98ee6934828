// A compile error names the source, the line and the column.
local ok = 1;
function f() {
  local x = (1 + ;
}
