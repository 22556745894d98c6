{ A protocol line in PascalScript: numbers, texts, arrays, procedures. }
var
  Flows: array[1..3] of Double;
  Names: array[1..3] of String;
  i, Passed: Integer;
  Line: String;

function Within(Correction, Limit: Double): Boolean;
begin
  Result := (Correction >= -Limit) and (Correction <= Limit);
end;

procedure Count(var Total: Integer; Ok: Boolean);
begin
  if Ok then Total := Total + 1;
end;

begin
  Flows[1] := 0.5; Flows[2] := -2.25; Flows[3] := 1.5;
  Names[1] := 'Qmax'; Names[2] := '0,2 Qmax'; Names[3] := 'Qmin';
  Passed := 0;
  for i := 1 to 3 do
  begin
    Line := 'Расход ' + Names[i] + ': ';
    if Within(Flows[i], 2) then Line := Line + 'годен' else Line := Line + 'брак';
    Print(Line);
    Count(Passed, Within(Flows[i], 2));
  end;
  Print(Passed);
  try
    Print(Passed div (Passed - 2));
  except
    Print(ExceptionMessage);
  end;
end.
