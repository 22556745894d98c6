import "unit_a.js";
var FromB = 2;
