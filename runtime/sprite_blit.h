// The sprite blitter behind putImage: a picture's four planes put on the 16-colour planar
// screen with one of the PUT actions, by the widest words the picture's width allows (whole
// 32-pixel rows, rows of up to 56 pixels in one 64-bit word, 256-bit registers where the
// processor has them), and a loop over bytes for wider pictures.
#pragma once

#include "runtime/screen.h"

namespace zarvoni {

class Pc;

// The picture (checked whole by the caller) at x, y, which it fits on the screen.
void blitPicture(Pc& m, int x, int y, const Picture& picture, PutAction action);

}  // namespace zarvoni
