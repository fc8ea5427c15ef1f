/*
 * Defines the shared display toggles and positions, starting at false and zero.
 */
#include "DisplayGlobals.h"

bool bPointAnalysis = false;
bool bNumericView = false;
int nNumericOriginX = 0;
int nNumericOriginY = 0;
int nPointX = 0;
int nPointY = 0;
