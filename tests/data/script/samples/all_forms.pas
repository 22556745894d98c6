program AllForms;
uses 'unit_a.pas';
const
  Limit = 10;
  Greeting = 'it''s'#13#10'done & gone';
var
  Counter, Other: Integer;
  Table: array[0..2, 1..4] of Integer;
  Ratio: Extended = 1.5;
  S: String;

procedure Report(const Text: String; var Count: Integer; Extra: Integer = 0);
var
  Local: Integer;
begin
  Local := Count + Extra;
  Count := Local;
end;

function Twice(A: Integer): Integer;
begin
  Result := A * 2;
  if A > 100 then exit;
end;

procedure NoParams;
begin
end;

begin
  Counter := Limit + $FF - 1.5e2 * 2 / 3 div 4 mod 5;
  Other := -Counter;
  Ratio := (Counter shl 2) shr 1 and 7 or 8 xor 9;
  if not (Counter = 1) and (Counter <> 2) or (Counter < 3) or (Counter > 4)
     or (Counter <= 5) or (Counter >= 6) or (Counter in [1, 3..5]) or (Sender is TObject) then
    Report(S, Counter)
  else
    NoParams;
  case Counter of
    1: Other := 1;
    2, 3..4: begin Other := 2; end;
  else
    Other := 0;
    Other := Other + 1;
  end;
  repeat
    Counter := Counter - 1;
    if Counter = 5 then continue;
  until Counter <= 0;
  while Counter < 10 do
  begin
    Counter := Counter + 1;
    if Counter = 7 then break;
  end;
  for Counter := 1 to 10 do Other := Other + Counter;
  for Counter := 10 downto 1 do ;
  try
    Other := Twice(Counter);
  finally
    Other := 0;
  end;
  try
    Other := 1 div 0;
  except
    Other := -1;
  end;
  with Memo1, Memo1.Font do
    Text := Table[0, 1];
  S := Memo1.Lines[0] + Memo1.Lines.Strings[1];
  Ratio := @Report;
  S := <Page#>;
end.
