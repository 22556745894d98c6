// Placement of a component's child views by their Align setting: views
// packed against their left or right neighbours, stretched between them,
// centred, dropped to the bottom or filling the parent.
#pragma once

class TfrxComponent;

// Aligns the direct child views of parent within its Width and Height;
// children that are not views are left alone.
void AlignViews(TfrxComponent& parent);
