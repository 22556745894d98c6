var FromA = 1;
