var
  FromA: Integer;

procedure InUnit;
begin
end;

begin
end.
