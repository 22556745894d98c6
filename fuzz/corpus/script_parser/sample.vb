' DaderOzovoz: implicit variables, for with step, if blocks and functions.
function Square(x)
  return x * x
end function

total = 0
for i = 1 to 9 step 2
  total = total + Square(i)
next
Print(total)
if total > 100 then
  Print("large")
else
  Print("small")
end if
name = "Протокол" & " " & "1"
Print(name)
