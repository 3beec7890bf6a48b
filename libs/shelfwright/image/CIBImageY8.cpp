/*
 * Copies and resizes a grey image and builds its summed-area tables, each through a shared
 * template.
 */
#include "CIBImageY8.h"

#include "CIBCopyFamily_p.h"
#include "CIBIntegralImage_p.h"
#include "CIBMatrixY32.h"
#include "CIBResizeNNFamily_p.h"

CIBImageY8::CIBImageY8() : CIBLayoutGrey8(kSpaceGrey)
{
}

void CIBImageY8::CopyTo(CIBImageY8* destination)
{
    CIB_CopyToSame(this, destination);
}

void CIBImageY8::ResizeNN(CIBImageY8* destination, int width, int height)
{
    CIB_ResizeNNBitmapMainFastMono(this, destination, width, height);
}

void CIBImageY8::MakeIntegralImage(CIBMatrixY32* sums)
{
    CreateIntegralImage(this, sums);
}

// For a top row of 3, 5, 2, row 1 of sums is 0, 3, 8 and row 1 of squares is 0, 9, 34.
void CIBImageY8::MakeIntegralImage(CIBMatrixY32* sums, CIBMatrixY32* squares)
{
    CreateIntegralImage(this, sums, squares);
}
