procedure Parte(var Result: Variant);
begin
  Result := Measures['Amount'].Value / Measures['Amount'].TotalValueForDims[''] * 100;
end;

procedure Cuenta(var Result: Variant; const Final: Boolean);
begin
  if VarIsEmpty(Result) then Result := 1
  else if not Final then Result := Result + 1;
end;

begin

end.
