var i, s: Integer;
function Add(a, b: Variant): Variant;
begin
  Result := a + b;
end;
begin
  s := 0;
  for i := 1 to 10000000 do
    s := Add(s, i mod 7);
  Print(s);
end.
