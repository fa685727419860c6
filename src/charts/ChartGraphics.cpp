/*
 * Holds the drawing surface's virtual destructor, through which owned layers are deleted.
 */
#include "ChartGraphics.h"

ChartGraphics::~ChartGraphics() = default;
