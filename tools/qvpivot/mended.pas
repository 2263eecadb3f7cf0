procedure Parte(var Result: Variant);
begin
  Result := 42;
end;

procedure Solo(var Result: Variant);
begin
  Result := SliceFields['Region'].CurrentValue = 'North';
end;

begin
end.
