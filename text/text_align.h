// Alignment of text inside its box, in the order of the text objects'
// HAlign and VAlign, so their values convert with a cast.
#pragma once

enum class TextHAlign { Left, Right, Center, Block };
enum class TextVAlign { Top, Bottom, Center };
