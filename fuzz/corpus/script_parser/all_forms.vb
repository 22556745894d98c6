imports "unit_a.vb"
' a comment line
rem another comment line
dim counter as integer, table[3, 4], ratio as decimal = 1.5
dim s = "say ""hi"" & go"
remCount = 5
_count = 1
total = 1 + _
  2
counter = counter + 1 : counter += 2 : counter -= 1 : counter *= 3 : counter /= 2
set obj = new TStringList
counter++ : counter--
x = s & "!" & 0x1F
x = a \ b mod 3 and not c or d xor e
x = (a = 1) or (a <> 2) or (a < 3) or (a > 4) or (a <= 5) or (a >= 6) or (a in [1, 3..5]) or (o is TObject)
x = -a * b / c
p = addressof Report
delete obj
Report("a", 2)
if counter = 1 then x = 1 else x = 2
if counter = 1 then
  x = 1
elseif counter = 2 then
  x = 2
else
  x = 3
end if
if x then
  y = 1
endif
select case counter

  case 1
    x = 1
  case 2, 3..4: x = 2
  case else
    x = 0
end select
do
  counter = counter - 1
loop until counter <= 0
do
  counter = counter - 1
  if counter = 3 then exit do
loop while counter > 0
while counter < 10
  counter = counter + 1
wend
for i = 1 to 10 step 2
  x = x + i
  if x > 20 then exit for
next i
for i = 10 to 1 step -1
next
try
  x = 1 / 0
catch
  x = 0
end try
try
  x = 1
finally
  x = 2
end try
with Memo1
  Text = "abc" /\ block comment /\
end with
sub Report(byval text as string, byref count, extra = 0)
  count = count + 1
  if count > 10 then exit sub
end sub
function Twice(a as integer) as integer
  return a * 2
end function
function NoResult
  exit function
end function
x = <Page#>
