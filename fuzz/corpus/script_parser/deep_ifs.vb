if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
if 1 then
x = 1
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
end if
