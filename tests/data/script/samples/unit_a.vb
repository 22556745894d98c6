dim FromA = 1
sub InUnit
end sub
