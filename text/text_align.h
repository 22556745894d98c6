// Horizontal and vertical alignment of text inside its box.
#pragma once

enum TfrxHAlign { haLeft, haRight, haCenter, haBlock };
enum TfrxVAlign { vaTop, vaBottom, vaCenter };
