// JScript: untyped variables, functions, while and do loops, try/except.
function power(base, n) {
  var r = 1;
  while (n > 0) { r *= base; n--; }
  return r;
}
var total = 0;
for (var i = 1; i <= 5; i++) total += power(2, i);
Print(total);
var k = 10;
do { k -= 4; } while (k > 0);
Print(k);
try { Print(1 / 0); } except { Print(ExceptionClassName); }
// Comparisons bind looser than && here: they need their parentheses.
Print((3 < 4) && (4 < 5));
