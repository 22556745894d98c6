import "unit_a.js", "unit_b.js";
var counter = 0, table[3, 4], s = "a\"b\x41\n";

function Twice(a, &b)
{
  b = a * 2;
  return b;
}

function NoParams() { }

counter = counter + 1; counter += 2; counter -= 1; counter *= 3; counter /= 2;
counter++; counter--;
x = -a * b / c % d && e || !f ^ g << 1 >> 2 div 3;
x = (a >= 1) == (b <= 2) != (c > 3) && a < b;
x = s in [1, 3..5] && o is TObject;
x = Memo1.Lines[0] + f() + g(1, "two");
p = &Twice;
obj = new TStringList;
delete obj;
x = <Page#>;
if (counter == 1) x = 1; else { x = 2; }
switch (counter)
{
  case 1: x = 1;
  case 2, 3..4: { x = 2; }
  default: x = 0;
}
while (counter < 10) counter++;
do { counter--; } while (counter > 0);
for (i = 0; i < 10; i++) { if (i > 5) break; else continue; }
try { x = 1 / 0; } except { x = 0; }
try { NoParams(); } finally { x = 1; }
with (Memo1) { Text = "abc"; }
{ return; }
;
